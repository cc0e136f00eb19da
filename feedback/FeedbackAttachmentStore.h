#pragma once
// Short-lived copies of a recording for the user's mail application: one lease folder per
// prepared e-mail under $XDG_CACHE_HOME/com.sayloft/FeedbackAttachments-v1, holding
// "Recording.wav" and "lease.json" (when it was made and when it expires, one hour later at
// most). Expired leases go at launch, before every new lease and at the earliest expiry.
// Every operation first proves the folders and files are ours: no symbolic link anywhere on
// the path, owned by this user, folders 0700, "lease.json" 0600, exact names, bounded sizes;
// files are reached through directory descriptors opened without following links. Anything
// unexpected fails with `unsafePath` and nothing further is touched.
// Built once by the composition root. Main thread only; the file work is small and bounded
// (32 MiB at most) and runs synchronously.
#include "platform/base/Clock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sayloft {

class FeedbackAttachmentStore {
public:
    struct StoreError {
        enum class Kind { unsafePath, full, system };
        Kind kind = Kind::unsafePath;
        int code = 0; // errno, for `system`
        bool operator==(const StoreError&) const = default;
    };
    // A lease's recording, or why none was made.
    struct LeaseResult {
        QString file;
        std::optional<StoreError> error;
    };

    static constexpr int maxLeases = 8;
    static constexpr int64_t maxRecordingBytes = 33554432; // 32 MiB
    static constexpr int64_t maxRecordBytes = 4096;
    static constexpr double maxLifetime = 3600;

    // `root` is the lease folder; `now` the wall clock (seconds since 1970). A lifetime that is
    // not finite, not positive or over an hour is a programming error and stops the process.
    FeedbackAttachmentStore(QString root, std::function<double()> now, double lifetime);
    ~FeedbackAttachmentStore();
    FeedbackAttachmentStore(const FeedbackAttachmentStore&) = delete;
    FeedbackAttachmentStore& operator=(const FeedbackAttachmentStore&) = delete;

    // <cache, links resolved>/com.sayloft/FeedbackAttachments-v1
    static QString defaultRoot();

    const QString& root() const { return root_; }

    LeaseResult makeLease(const QString& source);
    std::optional<StoreError> releaseLease(const QString& file);
    std::optional<StoreError> sweepExpired();

    bool cleanupScheduled() const { return cleanup_ != nullptr; }

private:
    // Re-arms the one cleanup timer for the earliest expiry of the valid leases.
    std::optional<StoreError> scheduleCleanup();

    QString root_;
    std::function<double()> now_;
    double lifetime_;
    std::shared_ptr<TimerHandle> cleanup_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
