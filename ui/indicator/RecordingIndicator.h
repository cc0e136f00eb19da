#pragma once
// The floating recording indicator: a small pill at the top centre of the screen under the
// mouse pointer while a dictation is under way. Its window never takes the keyboard focus
// and never activates the application (the focused application must keep the keyboard or
// the paste goes astray), and mouse events pass through it. Main thread only.
#include "pipeline/DictationStatus.h"
#include "ui/indicator/RecordingIndicatorModel.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace sayloft {

class DesktopHints;
class DictationController;
class RecordingIndicatorContent;
class TimerHandle;

class RecordingIndicator {
public:
    static constexpr double followSeconds = 0.03;
    static constexpr int topMargin = 12;
    static const QSize initialSize; // 168 x 44, before the first fit

    RecordingIndicator();
    ~RecordingIndicator();
    RecordingIndicator(const RecordingIndicator&) = delete;
    RecordingIndicator& operator=(const RecordingIndicator&) = delete;

    // Shows the phase of this status, or hides the indicator when it gives none.
    void update(const DictationStatus& status, bool microphoneReady);
    // Sets the phase, then fits, places and raises the window and starts following the mouse.
    void show(const RecordingIndicatorPhase& phase);
    // Stops following and unmaps the window; the window and the phase stay.
    void hide();

    // Calls update() with the controller's current status and microphone readiness after
    // every change of either (queued, so a burst of changes ends in the newest pair; not when
    // the observation is set up). The observation ends with the controller or the indicator.
    void observe(DictationController& controller);

    const RecordingIndicatorModel& model() const { return model_; }
    QWidget* panel() const { return panel_.get(); }
    RecordingIndicatorContent* content() const { return content_; }
    bool following() const { return follow_ != nullptr; }

    // The window size for the pill's ideal size: 4 wider and 2 taller, at least 120 x 36.
    static QSize fittedSize(QSize fitting);

    struct ScreenArea {
        QRect geometry;  // the whole screen
        QRect available; // without panels and docks
    };
    // The window's top-left corner: centred on the available area of the first screen that
    // holds the pointer (else of the primary screen), its top 12 below that area's top.
    // Nothing when there is no screen at all.
    static std::optional<QPoint> topCentre(
        const std::vector<ScreenArea>& screens, std::optional<ScreenArea> primary, QPoint pointer, QSize window);

private:
    void createPanel();
    void fitSize();
    void position();
    void scheduleFollow();

    RecordingIndicatorModel model_;
    std::unique_ptr<QWidget> panel_;
    RecordingIndicatorContent* content_ = nullptr;
    std::unique_ptr<DesktopHints> desktop_;
    std::shared_ptr<TimerHandle> follow_;
    // Timer ticks hold this weakly: a tick after the indicator is gone does nothing.
    std::shared_ptr<RecordingIndicator*> self_;
    bool opaque_ = false;
};

} // namespace sayloft
