/*
 * Keeps a cached answer about the microphones and announces it only when it differs. Source events
 * and outside callers enter refresh(), which starts readLoop() unless one is running; the loop
 * lists the sources on the worker queue, then compares and stores the result after the wait.
 */
#include "audio/MicrophonePresence.h"

#include "audio/AudioRecorder.h"
#include "platform/AudioCaptureDevice.h"
#include "platform/base/Log.h"

namespace sayloft {

MicrophonePresence::MicrophonePresence(AudioSystem& audio, std::function<MicrophoneSelection()> selection, QObject* parent)
    : QObject(parent), audio_(audio), selection_(std::move(selection)),
      queue_(std::make_unique<SerialQueue>("com.sayloft.mic-presence"))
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
    // Three requests during one reading set the same flag and cost one further pass.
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
        // Cleared before the wait, so a request arriving during it survives to the loop's
        // condition.
        again_ = false;
        struct Reading {
            bool none = true;
            MicrophoneSilence silence = MicrophoneSilence::none;
        };
        AudioSystem* audio = &audio_;
        // The selection is evaluated here, before the job is queued; the worker gets a copy and
        // uses no member of this object.
        std::function<Reading()> read = [audio, selection = selection_ ? selection_() : MicrophoneSelection()] {
            const AudioSourceList list = audio->sources();
            const auto source = AudioRecorder::sourceFor(selection, list);
            return Reading { list.sources.empty(), source ? silenceOf(*source) : MicrophoneSilence::none };
        };
        // Bounded by the server's own time limits, but still a wait: never on the main thread.
        // Named, not a temporary inside the co_await (GCC 12 destroys such temporaries twice).
        auto asked = queue_->run<Reading>(std::move(read));
        const Reading reading = co_await std::move(asked);
        // During destruction the flag reads false, afterwards the pointer has expired; in both
        // cases no member may be touched.
        if (alive.expired() || !*alive.lock())
            co_return;
        // The first reading counts as a change even with a microphone present, so listeners learn
        // that known() turned true.
        const bool presenceChanged = !known_ || reading.none != missing_;
        const MicrophoneSilence before = silence_;
        known_ = true;
        missing_ = reading.none;
        silence_ = reading.silence;
        if (presenceChanged)
            applog::info(std::string("microphone present=") + applog::boolText(!reading.none));
        const auto logChange = [&](MicrophoneSilence kind, const char* line) {
            // Going from muted to zero volume logs both lines: muted false, then volume at zero
            // true.
            if ((before == kind) != (reading.silence == kind))
                applog::info(std::string(line) + applog::boolText(reading.silence == kind));
        };
        logChange(MicrophoneSilence::muted, "microphone muted=");
        logChange(MicrophoneSilence::zeroVolume, "microphone volume at zero=");
        if (presenceChanged || reading.silence != before)
            emit changed();
    } while (again_);
    reading_ = false;
}

} // namespace sayloft
