#pragma once
// Builds the tray window and the tray icon once over the environment's services and wires
// them: a click on the icon opens the window, the window's actions reach the setup window,
// the settings window, the "This was wrong…" review, the clipboard and quitting; Writing Tools
// are unavailable on Linux, so their review has none. Main thread only.
#include "services/common/DesktopHandoff.h"

#include <functional>
#include <memory>

namespace sayloft {

class AppEnvironment;
class SampleReviewWindow;
class TrayWindowContentModel;
class TrayIcon;
class TrayWindow;

class TrayWindowHost {
public:
    TrayWindowHost(AppEnvironment& environment, std::function<void()> openSetup, std::function<void()> openSettings = {});
    ~TrayWindowHost();

    bool hasTrayIcon() const { return icon_ != nullptr; }
    TrayWindow& window() { return *window_; }
    SampleReviewWindow& flagWrongWindow() { return *flagWrong_; }
    // Opens the window where the icon is, or at the screen's corner without a tray.
    void present();
    // The icon leaves the tray (at quit, while a downloaded update installs).
    void hideIcon();

private:
    DesktopHandoff linkHandoff_ { QStringLiteral("xdg-open") };
    std::unique_ptr<SampleReviewWindow> flagWrong_;
    std::unique_ptr<TrayWindowContentModel> model_;
    std::unique_ptr<TrayWindow> window_;
    std::unique_ptr<TrayIcon> icon_;
};

} // namespace sayloft
