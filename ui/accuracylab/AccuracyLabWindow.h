#pragma once
// The "Accuracy Lab" window around the lab's view: created once, kept (not deleted) when the
// user closes it, so a test in progress and the window's size and place survive closing and
// reopening. Closing announces itself so its owner can stop a recording and give the talk key
// back to dictation. Main thread only.
#include <QWidget>



namespace sayloft {

class AccuracyLabModel;
class AccuracyLabView;

class AccuracyLabWindow : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyLabWindow(AccuracyLabModel& model);

    AccuracyLabView& view() { return *view_; }

signals:
    // The user closed the window (it is hidden, not destroyed).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AccuracyLabView* view_ = nullptr;
};

} // namespace sayloft
