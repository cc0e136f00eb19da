#pragma once
// A key source driven by the test: press and release the watched key, or drop the connection.
#include "platform/KeySource.h"

#include <optional>

namespace sayloft::testing {

class FakeKeySource final : public KeySource {
public:
    // What the fake was last asked for; shared so a test can keep it after handing the fake over.
    struct State {
        bool refuseStart = false;
        bool live = false;
        std::optional<RightModifierKey> key;
        int starts = 0;
        int stops = 0;
        std::function<void(bool)> onKey;
        std::function<void()> onLost;
    };

    explicit FakeKeySource(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool start(RightModifierKey key, std::function<void(bool)> onKey, std::function<void()> onLost) override
    {
        stop();
        if (state_->refuseStart)
            return false;
        ++state_->starts;
        state_->key = key;
        state_->live = true;
        state_->onKey = std::move(onKey);
        state_->onLost = std::move(onLost);
        return true;
    }
    void stop() override
    {
        ++state_->stops;
        state_->live = false;
        state_->onKey = nullptr;
        state_->onLost = nullptr;
    }
    bool isLive() const override { return state_->live; }

private:
    std::shared_ptr<State> state_;
};

// Helpers acting on the state as the X server would.
inline void pressKey(FakeKeySource::State& state)
{
    if (state.live && state.onKey)
        state.onKey(true);
}
inline void releaseKey(FakeKeySource::State& state)
{
    if (state.live && state.onKey)
        state.onKey(false);
}
inline void loseConnection(FakeKeySource::State& state)
{
    if (!state.live)
        return;
    state.live = false;
    if (auto onLost = state.onLost)
        onLost();
}

} // namespace sayloft::testing
