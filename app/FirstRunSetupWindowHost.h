#pragma once
// Owns the first-run setup window: builds it on first show, wired to the environment's
// services and talk-key listener, and brings it forward on every show. Main thread only.
#include <memory>

namespace sayloft {

class AppEnvironment;
class OnboardingWindow;

class OnboardingWindowHost {
public:
    explicit OnboardingWindowHost(AppEnvironment& environment);
    ~OnboardingWindowHost();
    OnboardingWindowHost(const OnboardingWindowHost&) = delete;
    OnboardingWindowHost& operator=(const OnboardingWindowHost&) = delete;

    void show();

private:
    AppEnvironment& environment_;
    std::unique_ptr<OnboardingWindow> window_;
};

} // namespace sayloft
