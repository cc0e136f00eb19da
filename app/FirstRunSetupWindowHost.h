#pragma once
// Owns the first-run setup window: builds it on first show, wired to the environment's
// services and talk-key listener, and brings it forward on every show. Main thread only.
#include <memory>

namespace sayloft {

class AppEnvironment;
class FirstRunSetupWindow;

class FirstRunSetupWindowHost {
public:
    explicit FirstRunSetupWindowHost(AppEnvironment& environment);
    ~FirstRunSetupWindowHost();
    FirstRunSetupWindowHost(const FirstRunSetupWindowHost&) = delete;
    FirstRunSetupWindowHost& operator=(const FirstRunSetupWindowHost&) = delete;

    void show();

private:
    AppEnvironment& environment_;
    std::unique_ptr<FirstRunSetupWindow> window_;
};

} // namespace sayloft
