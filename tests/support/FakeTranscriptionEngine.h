#pragma once
// A scripted speech engine: the test decides what finishing a live recognition and
// transcribing a file give, and can hold either call until it lets it go.
#include "audio/TranscriptionEngine.h"
#include "platform/base/SharedValue.h"

#include <optional>
#include <string>
#include <vector>

namespace sayloft::testing {

class FakeTranscriptionEngine final : public TranscriptionEngine {
public:
    StreamingFinish finishResult = StreamingFinish::withText("hello world");
    FileTranscription fileResult;
    // When set, finishStreaming / transcribe wait until the test sets the value.
    std::optional<SharedValue<StreamingFinish>> heldFinish;
    std::optional<SharedValue<FileTranscription>> heldTranscription;

    int prewarmCount = 0;
    int startCount = 0;
    int finishCount = 0;
    std::vector<std::string> transcribedFiles;

    QCoro::Task<void> prewarm() override
    {
        ++prewarmCount;
        co_return;
    }
    QCoro::Task<FileTranscription> transcribe(std::string filePath) override
    {
        transcribedFiles.push_back(filePath);
        if (heldTranscription)
            co_return co_await heldTranscription->wait();
        FileTranscription result = fileResult;
        co_return result;
    }
    QCoro::Task<void> startStreaming(std::shared_ptr<LiveAudioStream>, AudioFormat) override
    {
        ++startCount;
        co_return;
    }
    QCoro::Task<StreamingFinish> finishStreaming() override
    {
        ++finishCount;
        if (heldFinish)
            co_return co_await heldFinish->wait();
        // A copy: co_return of the member itself moves its text out (GCC 12), and the next
        // dictation would finish empty.
        StreamingFinish result = finishResult;
        co_return result;
    }
};

} // namespace sayloft::testing
