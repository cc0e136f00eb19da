#pragma once
// The content of the Accuracy Lab window: the introduction, the running test (one phrase at a
// time, with its record controls, result panel and navigation) or the summary, chosen by the
// model's phase. It keeps nothing of its own: every change of the model rebuilds the shown
// section on the next turn of the event loop, and every button calls one model operation.
// Main thread only.
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace sayloft {

class AccuracyLabModel;

class AccuracyLabView : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyLabView(AccuracyLabModel& model, QWidget* parent = nullptr);

    // Rebuilds the section now (tests read the widgets right after an operation).
    void rebuild();

private:
    void scheduleRebuild();
    QWidget* introSection();
    QWidget* runningSection();
    QWidget* recordControls();

    AccuracyLabModel& model_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* section_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace sayloft
