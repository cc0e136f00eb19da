#pragma once
// Where calls for one thread's inbox are left, from any thread.
#include <functional>
#include <memory>

namespace sayloft {

struct InboxMailbox;

// Outlives the inbox it names: once that inbox is gone (the main thread's goes with the
// application object), a posted call is left behind unrun (LeftBehind.h) instead of reaching
// freed memory, and the wake descriptor stays open until the last address lets go, so no poster
// signals a descriptor number the process has reused. Copies name the same inbox.
class InboxAddress {
public:
    InboxAddress() = default; // names no inbox
    explicit InboxAddress(std::shared_ptr<InboxMailbox> mailbox) : mailbox_(std::move(mailbox)) {}

    // Any thread. False when the call was left behind (no inbox, or it is gone).
    bool post(std::function<void()> call) const;

private:
    std::shared_ptr<InboxMailbox> mailbox_;
};

} // namespace sayloft
