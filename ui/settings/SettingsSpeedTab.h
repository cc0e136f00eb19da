#pragma once
// The Speed tab of the settings window: words per minute over the recent dictations, how much
// faster that is than a 40 WPM typing benchmark, how many dictations were counted, and the
// average time from releasing the talk key to the pasted text, in plain words or, after a
// click, in exact milliseconds. Follows the history while open. Main thread only.
#include <QWidget>

class QLabel;
class QPushButton;

namespace sayloft {

class HistoryStore;

class SettingsSpeedTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSpeedTab(HistoryStore& history, QWidget* parent = nullptr);

    void togglePreciseProcessingTime();
    bool showsPreciseProcessingTime() const { return showPrecise_; }

    QLabel* countLabel() const { return count_; }
    QLabel* emptyLabel() const { return empty_; }
    QLabel* wordsPerMinuteLabel() const { return wpm_; }
    QLabel* timesFasterLabel() const { return faster_; }
    QLabel* benchmarkLabel() const { return benchmark_; }
    QPushButton* processingTimeButton() const { return processing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showSymbol();

    HistoryStore& history_;
    bool showPrecise_ = false;
    QLabel* symbol_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* wpm_ = nullptr;
    QLabel* faster_ = nullptr;
    QLabel* benchmark_ = nullptr;
    QPushButton* processing_ = nullptr;
};

} // namespace sayloft
