#pragma once
// The update-ready card, first on the tray window's Dictate tab while a downloaded update
// waits: a title, a sentence with the version and an "Install and Reopen" button, on a rounded
// fill of the update-ready colour. Hidden in every other state. Main thread only.
#include <QWidget>

class QLabel;
class QPushButton;

namespace sayloft {

class UpdaterModel;

class UpdateReadyCard : public QWidget {
    Q_OBJECT
public:
    explicit UpdateReadyCard(UpdaterModel& updates, QWidget* parent = nullptr);

    QLabel* bodyLabel() const { return body_; }
    QPushButton* installButton() const { return install_; }

signals:
    // The card came or went.
    void visibilityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    UpdaterModel& updates_;
    QLabel* body_ = nullptr;
    QPushButton* install_ = nullptr;
};

} // namespace sayloft
