#pragma once
// An eventfd that any thread signals to wake a loop waiting on it.
#include <string>

namespace sayloft {

// Out of descriptors, there is none: `fd()` is -1, signalling does nothing, and the failure is
// logged as "<owner>: no wake descriptor (<reason>); <fallback>", where the fallback says how
// the owner looks for work without it.
class WakeDescriptor {
public:
    // Without one, a waiting loop looks for work this often.
    static constexpr int unwakeablePollMs = 20;

    WakeDescriptor(const std::string& owner, const std::string& fallback);
    ~WakeDescriptor();
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void signal() const; // any thread
    void clear() const;  // by the waiting loop, once woken

private:
    int fd_ = -1;
};

} // namespace sayloft
