#pragma once
// Plays one WAV file (16-bit PCM, as the recorder's WAV export writes it) through the sound
// server's default output. One playback at a time: starting another stops the one before.
// The PulseAudio implementation plays on its own worker queue; tests use a fake.
// Called on the main thread; `play` never blocks it.
#include <QCoroTask>
#include <QString>

namespace sayloft {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts `wavPath` from its beginning. False when the file cannot be read as 16-bit PCM
    // WAV or the sound server refuses the stream.
    virtual QCoro::Task<bool> play(const QString& wavPath) = 0;
    // Stops what is playing, if anything.
    virtual void stop() = 0;
};

} // namespace sayloft
