#pragma once
// Keeps the audio of the latest dictation in memory for 300 s, tied to its history item,
// so that a "This was wrong…" report can include it. Never written to disk. Main thread only.
#include "audio/CapturedAudio.h"
#include "platform/base/Clock.h"

#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace sayloft {

class FeedbackAudioStore {
public:
    FeedbackAudioStore() = default;
    ~FeedbackAudioStore();
    FeedbackAudioStore(const FeedbackAudioStore&) = delete;
    FeedbackAudioStore& operator=(const FeedbackAudioStore&) = delete;

    static constexpr double lifetime = 300;
    static constexpr uint64_t maxBytes = 33554432;   // 32 MiB of buffer capacity
    static constexpr double maxSeconds = 120.0;

    // Advanced (wrapping) by the dictation pipeline at each recording start.
    uint64_t generation = 0;

    void remember(const CapturedAudio& audio, uint64_t forGeneration);
    void attach(const QUuid& historyID, uint64_t forGeneration);
    std::optional<CapturedAudio> audio(const QUuid& historyID);
    void clear();
    void forget(uint64_t forGeneration);
    static bool isAcceptable(const CapturedAudio& audio);

    bool hasEntry() const { return entry_.has_value(); }

private:
    struct Entry {
        CapturedAudio audio;
        uint64_t generation = 0;
        double expiresAt = 0; // continuous clock
        std::optional<QUuid> historyID;
    };
    std::optional<Entry> entry_;
    std::shared_ptr<TimerHandle> expiry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
