#pragma once
// The "Set up Sayloft" window: built once by the composition root and kept (closing only
// hides it), so the setup keeps its state between showings. Polling runs while it is shown.
// Main thread only.
#include <QWidget>

#include <functional>
#include <memory>

namespace sayloft {

class AppSettings;
class FirstRunSetupModel;
class FirstRunSetupSystem;
class FirstRunSetupView;

class FirstRunSetupWindow : public QWidget {
public:
    // `keepTryingTalkKey` runs when the window is closed before the talk key is live.
    FirstRunSetupWindow(std::unique_ptr<FirstRunSetupSystem> system, AppSettings& settings,
        std::function<void()> keepTryingTalkKey);
    ~FirstRunSetupWindow() override;

    // Shows the window in front, centred on the primary screen the first time.
    void present();
    // 480 × 600 at the standard text size, grown with the text scale so larger text finds the
    // same room, and kept within the screen's free area (`available`, when known).
    static QSize contentSize(double textScale, QSize available);

    FirstRunSetupModel& model() { return *model_; }
    FirstRunSetupView& view() { return *view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bringToFront();

    std::unique_ptr<FirstRunSetupSystem> system_;
    std::function<void()> keepTryingTalkKey_;
    std::unique_ptr<FirstRunSetupModel> model_;
    FirstRunSetupView* view_ = nullptr;
    bool placed_ = false;
};

} // namespace sayloft
