#pragma once
// The updates column at the trailing end of the tray window's header: the running version
// (with the ready version after an arrow), the action row for the update state ("Check for
// Updates…", "Try update again" or a state line) and, in pre-release builds, "Beta Notes…".
// It redraws when the update model changes and turns "Updated to …" into nothing to report
// once the window closes or stops being active. Main thread only.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sayloft {

class UpdaterModel;

class UpdateColumn : public QWidget {
    Q_OBJECT
public:
    UpdateColumn(UpdaterModel& updates, std::function<void()> openBetaNotes, QWidget* parent = nullptr);

    QLabel* versionLine() const { return version_; }
    QLabel* stateLine() const { return state_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* betaNotesButton() const { return betaNotes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    UpdaterModel& updates_;
    QLabel* version_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* betaNotes_ = nullptr;
    QWidget* watchedWindow_ = nullptr;
};

} // namespace sayloft
