#pragma once
// The "Set up Sayloft" window: built once by the composition root and kept (closing only
// hides it), so the setup keeps its state between showings. Polling runs while it is shown.
// Main thread only.
#include <QWidget>

#include <functional>
#include <memory>

namespace sayloft {

class AppSettings;
class OnboardingModel;
class OnboardingSystem;
class OnboardingView;

class OnboardingWindow : public QWidget {
public:
    // `keepTryingTalkKey` runs when the window is closed before the talk key is live.
    OnboardingWindow(std::unique_ptr<OnboardingSystem> system, AppSettings& settings,
        std::function<void()> keepTryingTalkKey);
    ~OnboardingWindow() override;

    // Shows the window in front, centred on the primary screen the first time.
    void present();
    // 480 × 600 at the standard text size, grown with the text scale so larger text finds the
    // same room, and kept within the screen's free area (`available`, when known).
    static QSize contentSize(double textScale, QSize available);

    OnboardingModel& model() { return *model_; }
    OnboardingView& view() { return *view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bringToFront();

    std::unique_ptr<OnboardingSystem> system_;
    std::function<void()> keepTryingTalkKey_;
    std::unique_ptr<OnboardingModel> model_;
    OnboardingView* view_ = nullptr;
    bool placed_ = false;
};

} // namespace sayloft
