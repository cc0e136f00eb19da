#pragma once
// A scripted recogniser for the speech engine's tests: answers what the test set, records
// what it was given, and can hang its asset check, a live finish or a file decode until the
// test lets go.
#include "platform/SpeechRecognizer.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace sayloft::testing {

class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    // Script (set before use; guarded, so tests may change it between calls).
    void setAssetsError(std::optional<std::string> error);
    void setLiveText(std::string text);
    void setFileText(std::string text);
    // While held, the asset check waits (a decoder still being built on a busy machine).
    void holdAssets(bool hold);
    // While held, building a live decoder waits (a decoder build that hangs) until released.
    void holdLiveStart(bool hold);
    // While held, a live finish waits (a stuck finaliser) until released.
    void holdLiveFinish(bool hold);
    // While held, a file decode runs until its token is cancelled.
    void holdFileDecodes(bool hold);

    // What happened.
    int assetChecks() const;
    int liveDecodesStarted() const;
    int liveDecodesFinished() const;
    std::size_t samplesFed() const;
    struct FileVisit {
        std::string path;
        bool existed = false;
        uintmax_t size = 0;
        bool cancelled = false;
    };
    std::vector<FileVisit> fileVisits() const;

    std::optional<std::string> ensureAssets() override;
    bool canConvertFrom(double sampleRate) const override;
    std::unique_ptr<LiveDecode> beginLive(double sampleRate, std::string& error) override;
    FileDecode decodeFile(const std::string& path, const CancelToken& token) override;

private:
    friend class FakeLiveDecode;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> assetsError_;
    std::string liveText_;
    std::string fileText_;
    bool holdAssets_ = false;
    bool holdLiveStart_ = false;
    bool holdLive_ = false;
    bool holdFiles_ = false;
    int assetChecks_ = 0;
    int liveStarted_ = 0;
    int liveFinished_ = 0;
    std::size_t samplesFed_ = 0;
    std::vector<FileVisit> fileVisits_;
};

} // namespace sayloft::testing
