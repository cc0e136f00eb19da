#pragma once
// The "Set up Sayloft" window: created on first use and kept (closing only hides it), so
// the setup keeps its state between showings. Polling runs while it is shown.
#include <QWidget>

#include <memory>

namespace sayloft {

class OnboardingModel;
class OnboardingSystem;
class OnboardingView;

class OnboardingWindow : public QWidget {
public:
    // Creates the window once and brings it forward. Main thread.
    static void showOnboardingWindow();
    // The window when it was created (tests and screenshots).
    static OnboardingWindow* existing();

    OnboardingModel& model() { return *model_; }
    OnboardingView& view() { return *view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    OnboardingWindow();
    ~OnboardingWindow() override;
    void bringToFront();

    std::unique_ptr<OnboardingSystem> system_;
    std::unique_ptr<OnboardingModel> model_;
    OnboardingView* view_ = nullptr;
};

} // namespace sayloft
