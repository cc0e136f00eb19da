#pragma once
// Builds the tray window and the tray icon once over the environment's services and wires
// them: a click on the icon opens the window, the window's actions reach the setup window,
// the settings window, the clipboard and quitting. Windows that do not exist yet ("This was wrong…",
// Writing Tools review) get their hooks from here when they land. Main thread only.
#include <functional>
#include <memory>

namespace sayloft {

class AppEnvironment;
class MenuContentModel;
class TrayIcon;
class TrayWindow;

class TrayWindowHost {
public:
    TrayWindowHost(AppEnvironment& environment, std::function<void()> openSetup, std::function<void()> openSettings = {});
    ~TrayWindowHost();

    bool hasTrayIcon() const { return icon_ != nullptr; }
    TrayWindow& window() { return *window_; }
    // Opens the window where the icon is, or at the screen's corner without a tray.
    void present();

private:
    std::unique_ptr<MenuContentModel> model_;
    std::unique_ptr<TrayWindow> window_;
    std::unique_ptr<TrayIcon> icon_;
};

} // namespace sayloft
