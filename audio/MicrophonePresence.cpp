#include "audio/MicrophonePresence.h"

#include "platform/AudioCaptureDevice.h"
#include "platform/base/Log.h"

namespace sayloft {

MicrophonePresence::MicrophonePresence(AudioSystem& audio, QObject* parent)
    : QObject(parent), audio_(audio), queue_(std::make_unique<SerialQueue>("com.sayloft.mic-presence"))
{
    connect(&audio_, &AudioSystem::sourcesChanged, this, &MicrophonePresence::refresh);
    refresh();
}

MicrophonePresence::~MicrophonePresence()
{
    *alive_ = false;
}

void MicrophonePresence::refresh()
{
    if (reading_) {
        again_ = true;
        return;
    }
    readLoop();
}

QCoro::Task<void> MicrophonePresence::readLoop()
{
    std::weak_ptr<bool> alive = alive_;
    reading_ = true;
    do {
        again_ = false;
        AudioSystem* audio = &audio_;
        // Bounded by the server's own time limits, but still a wait: never on the main thread.
        const bool none = co_await queue_->run<bool>([audio] { return audio->sources().sources.empty(); });
        if (alive.expired() || !*alive.lock())
            co_return;
        const bool changedNow = !known_ || none != missing_;
        known_ = true;
        missing_ = none;
        if (changedNow) {
            applog::info(std::string("microphone present=") + applog::boolText(!none));
            emit changed();
        }
    } while (again_);
    reading_ = false;
}

} // namespace sayloft
