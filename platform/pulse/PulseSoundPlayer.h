#pragma once
// SoundPlayer over PulseAudio's simple API (served by PipeWire too): the file is read and the
// stream opened on the "com.sayloft.feedback-playback" worker queue, then written there in
// 50 ms pieces so a stop takes effect at once. Built once by the composition root.
// Main thread for the calls; the sound work stays on the worker.
#include "platform/SoundPlayer.h"

#include <memory>

namespace sayloft {

class PulseSoundPlayer final : public SoundPlayer {
public:
    PulseSoundPlayer();
    ~PulseSoundPlayer() override; // stops playback, then lets the worker finish
    QCoro::Task<bool> play(const QString& wavPath) override;
    void stop() override;

    struct Impl;
    struct Request;

private:
    // Coroutines take only plain pointers: GCC 12 destroys a non-trivial coroutine argument twice.
    static QCoro::Task<bool> playRequest(Request* request);
    std::shared_ptr<Impl> impl_;
};

} // namespace sayloft
