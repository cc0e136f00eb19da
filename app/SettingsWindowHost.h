#pragma once
// Owns the settings window: builds it on first show over the environment's services, wired to
// the talk-key listener, the history, the first-run setup and the support report, and brings
// the same window forward on every later show. Main thread only.
#include <functional>
#include <memory>

class QWidget;

namespace sayloft {

class AppEnvironment;
class SettingsWindow;

class SettingsWindowHost {
public:
    SettingsWindowHost(AppEnvironment& environment, std::function<void()> openSetup);
    ~SettingsWindowHost();
    SettingsWindowHost(const SettingsWindowHost&) = delete;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = delete;

    void show();
    // The window, built on first use.
    SettingsWindow& window();
    // Makes the Accuracy tab's card when the window is first built.
    void setAccuracyCard(std::function<QWidget*()> make) { makeAccuracyCard_ = std::move(make); }

private:
    AppEnvironment& environment_;
    std::function<void()> openSetup_;
    std::function<QWidget*()> makeAccuracyCard_;
    std::unique_ptr<SettingsWindow> window_;
};

} // namespace sayloft
