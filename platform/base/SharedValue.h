#pragma once
// A value that arrives once and may be awaited by any number of coroutines on one thread
// (a QCoro task can be awaited only once).
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

template <typename T>
class SharedValue {
public:
    SharedValue() : state_(std::make_shared<State>()) {}

    void set(T value)
    {
        if (state_->value)
            return;
        state_->value = std::move(value);
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto h : waiters)
            h.resume();
    }
    bool isSet() const { return state_->value.has_value(); }

    auto wait() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
            T await_resume() const { return *state->value; }
        };
        return Awaiter { state_ };
    }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<State> state_;
};

} // namespace sayloft
