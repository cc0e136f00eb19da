/*
 * Lists microphones and records from them through libpulse's threaded main loop. PulseAudioSystem
 * and the captures it makes share one Impl with the loop and the server connection, so that it
 * lasts as long as any of them. libpulse runs its callbacks on the loop's thread with the loop
 * lock held; other threads take that lock before touching the context or a stream, and functions
 * ending in Locked expect it held. Requests are asynchronous: the caller waits in waitLocked until
 * a callback signals or the time is up. Audio goes from streamReadable to the sink on the loop's
 * thread, while source changes are queued to the owner's thread.
 */
#include "platform/pulse/PulseAudioSystem.h"

#include "platform/base/Log.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sayloft {

namespace {

// Bounds on every wait for the server, so no caller (the main thread among them) waits
// for a server that does not answer.
constexpr double kConnectSeconds = 2.0;
// Applies to one operation. sources() may connect and then wait for two operations, so its longest
// wait is about 2.0 + 1.5 + 1.5 = 5 seconds.
constexpr double kQuerySeconds = 1.5;
// A start that has to reconnect first can use both bounds, 2.0 + 2.0 = 4 seconds.
constexpr double kStreamStartSeconds = 2.0;
// Small fragments keep the first buffer and the tail of a dictation prompt.
constexpr pa_usec_t kFragmentUsec = 20 * PA_USEC_PER_MSEC;

// Null while no override is in force; shared() looks here before it returns the real system.
AudioSystem* gOverride = nullptr;

// A missing list and a missing key both read as an empty string, so callers can compare without
// testing for null.
std::string propertyOf(const pa_proplist* props, const char* key)
{
    const char* value = props ? pa_proplist_gets(props, key) : nullptr;
    return value ? std::string(value) : std::string();
}

bool isMonitorSource(const pa_source_info* info)
{
    // A monitor source carries what an output plays, not what a microphone hears. Either mark is
    // enough to rule it out.
    return info->monitor_of_sink != PA_INVALID_INDEX || propertyOf(info->proplist, PA_PROP_DEVICE_CLASS) == "monitor";
}

AudioSourceInfo sourceInfoFrom(const pa_source_info* info)
{
    AudioSourceInfo source;
    source.name = info->name ? info->name : "";
    // A null or empty description falls back to the name.
    source.description = info->description && *info->description ? info->description : source.name;
    const auto traits = pulseSourceTraits(propertyOf(info->proplist, PA_PROP_DEVICE_BUS),
                                          propertyOf(info->proplist, PA_PROP_DEVICE_FORM_FACTOR),
                                          propertyOf(info->proplist, PA_PROP_DEVICE_API));
    source.isBuiltIn = traits.isBuiltIn;
    source.isBluetooth = traits.isBluetooth;
    source.sampleRate = info->sample_spec.rate;
    source.muted = info->mute != 0;
    // Looks at the loudest channel, so it is true only when every channel is at zero: left at 0
    // and right at half volume gives false.
    source.volumeAtZero = pa_cvolume_max(&info->volume) == PA_VOLUME_MUTED;
    return source;
}

} // namespace

// Bluetooth is decided first and excludes built-in. With no form factor the bus decides: "pci" is
// built-in, "usb" is not. A form factor other than "internal" means not built-in, even on "pci".
PulseSourceTraits pulseSourceTraits(const std::string& bus, const std::string& formFactor, const std::string& api)
{
    PulseSourceTraits traits;
    // rfind with position 0 is a prefix test, so "bluez5" matches as well as "bluez".
    traits.isBluetooth = bus == "bluetooth" || api.rfind("bluez", 0) == 0;
    if (traits.isBluetooth)
        return traits;
    if (formFactor == "internal") {
        traits.isBuiltIn = true;
    } else if (formFactor.empty()) {
        // Sound chips on the main board carry no form factor; USB and other plug-in
        // devices either name one (webcam, headset, ...) or sit on another bus.
        traits.isBuiltIn = bus == "pci" || bus == "platform" || bus == "isa" || bus == "soc";
    }
    return traits;
}

class PulseCapture;

struct PulseAudioSystem::Impl {
    // Null when the loop could not be created or started. The public calls test for that before
    // lock(), which needs a loop.
    pa_threaded_mainloop* loop = nullptr;
    // Not necessarily usable: a failed connection stays here until ensureContextLocked() replaces
    // it.
    pa_context* context = nullptr;
    // Cleared under the lock by the owner's destructor, since captures can keep this object alive
    // for longer.
    QPointer<PulseAudioSystem> owner;
    std::vector<PulseCapture*> captures; // guarded by the main-loop lock
    std::function<void()> startHold;     // guarded by the main-loop lock; tests only
    // A connection broke: the next one that comes up announces the sources anew, since the
    // server may have come back with other microphones (a PipeWire restart).
    bool contextLost = false;

    Impl()
    {
        loop = pa_threaded_mainloop_new();
        if (!loop)
            return;
        pa_threaded_mainloop_set_name(loop, "com.sayloft.pulse");
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }

    ~Impl()
    {
        if (!loop)
            return;
        // The lock is needed to drop the context but must be released before the stop, which waits
        // for the loop's thread; that thread may need the lock to finish.
        pa_threaded_mainloop_lock(loop);
        dropContextLocked();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    void lock() { pa_threaded_mainloop_lock(loop); }
    void unlock() { pa_threaded_mainloop_unlock(loop); }

    // Waits with the lock held until `done` holds or `seconds` have passed.
    template <typename Done>
    bool waitLocked(Done done, double seconds)
    {
        if (done())
            return true;
        // The timer below is created through the context, so without one there is no bounded wait.
        if (!context)
            return false;
        // Lives on this stack frame, which is why the timer event is freed before returning: a
        // late callback would write to a frame that is gone.
        struct Timeout {
            pa_threaded_mainloop* loop;
            bool fired = false;
        } timeout{loop};
        const auto fire = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
            auto* t = static_cast<Timeout*>(userdata);
            t->fired = true;
            pa_threaded_mainloop_signal(t->loop, 0);
        };
        // The deadline is absolute: 1.5 seconds becomes 1,500,000 microseconds added to the
        // current time.
        pa_time_event* event =
            pa_context_rttime_new(context, pa_rtclock_now() + static_cast<pa_usec_t>(seconds * PA_USEC_PER_SEC), fire, &timeout);
        // Without a timer the wait could last forever, so the condition as it stands now is the
        // answer.
        if (!event)
            return done();
        // The wait releases the lock while it sleeps and wakes on any signal, including those
        // meant for others, so the condition is tested again each time. Must not run on the loop's
        // own thread, which could then never deliver the signal.
        while (!done() && !timeout.fired)
            pa_threaded_mainloop_wait(loop);
        pa_threaded_mainloop_get_api(loop)->time_free(event);
        // Tested once more, so a condition that came true together with the timeout still counts
        // as success.
        return done();
    }

    void dropContextLocked()
    {
        if (!context)
            return;
        // The callbacks go first: disconnecting changes the context's state, and
        // contextStateChanged would take this deliberate drop for a lost connection.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void notifySourcesChanged()
    {
        QPointer<PulseAudioSystem> target = owner;
        if (!target)
            return;
        // This can run on the loop's thread, so the signal is queued to the owner's thread. The
        // owner may be destroyed before delivery, hence the second test inside.
        QMetaObject::invokeMethod(target.data(), [target] {
            if (target)
                emit target->sourcesChanged();
        }, Qt::QueuedConnection);
    }

    static void contextStateChanged(pa_context* c, void* userdata);
    static void subscriptionEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        // The type packs what changed and how it changed into one number; the mask keeps the first
        // part. Server events are included because they report a new default source.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SERVER)
            self->notifySourcesChanged();
    }

    // Connects (again) when there is no ready connection. Lock held.
    bool ensureContextLocked(std::string* error)
    {
        if (!loop) {
            if (error)
                *error = "no PulseAudio main loop";
            return false;
        }
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY)
            return true;
        // libpulse cannot reconnect a context that has failed, so the old one is released and a
        // new one made.
        dropContextLocked();

        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Sayloft");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.sayloft");
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Sayloft", props);
        pa_proplist_free(props);
        if (!context) {
            if (error)
                *error = "could not create a PulseAudio context";
            return false;
        }
        pa_context_set_state_callback(context, &Impl::contextStateChanged, this);
        // This only begins connecting; the state callback brings the result. NOAUTOSPAWN keeps
        // libpulse from starting a server when none is running.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            if (error)
                *error = pa_strerror(pa_context_errno(context));
            dropContextLocked();
            return false;
        }
        // Ends on ready or on a failed or terminated state; the steps in between count as good and
        // keep the wait going.
        const bool settled = waitLocked([this] {
            const auto state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }, kConnectSeconds);
        if (!settled || pa_context_get_state(context) != PA_CONTEXT_READY) {
            if (error)
                *error = settled ? pa_strerror(pa_context_errno(context)) : "timed out connecting to the sound server";
            dropContextLocked();
            return false;
        }
        // Subscribing needs a ready context, so it comes after the wait. The operation is released
        // at once because its result is not used; it still runs.
        pa_context_set_subscribe_callback(context, &Impl::subscriptionEvent, this);
        if (pa_operation* op = pa_context_subscribe(
                context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(op);
        if (contextLost) {
            contextLost = false;
            notifySourcesChanged();
        }
        return true;
    }

    // Runs `op` (started with the lock held) to completion or cancels it at the deadline.
    bool finishOperationLocked(pa_operation* op, const bool& done, double seconds)
    {
        // Null means the request could not even be started.
        if (!op)
            return false;
        // An operation can end without its callback, for instance when the connection breaks, so
        // its state is watched as well as the flag.
        const bool finished = waitLocked([&] { return done || pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, seconds);
        // Callers keep the callback's data on their stack, so a callback that ran after they
        // return would write to dead memory.
        if (!done)
            pa_operation_cancel(op); // its callback will not run after this
        pa_operation_unref(op);
        return finished && done;
    }
};

// One recorder's record stream.
class PulseCapture final : public AudioCaptureDevice {
public:
    explicit PulseCapture(std::shared_ptr<PulseAudioSystem::Impl> system) : system_(std::move(system))
    {
        if (!system_->loop)
            return;
        system_->lock();
        // Makes this capture known to contextStateChanged, which tells the listed captures when
        // the connection breaks.
        system_->captures.push_back(this);
        system_->unlock();
    }

    ~PulseCapture() override
    {
        if (!system_->loop)
            return;
        system_->lock();
        // The stream and the list entry go under one lock, so afterwards neither stream nor
        // context callbacks can reach this object.
        dropStreamLocked();
        auto& list = system_->captures;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        system_->unlock();
    }

    void setSink(AudioCaptureSink* sink) override
    {
        if (!system_->loop) {
            sink_ = sink;
            return;
        }
        // Taking the lock waits out a delivery in progress, so once this returns the previous sink
        // gets no more calls.
        system_->lock();
        sink_ = sink;
        system_->unlock();
    }

    // Checks that the source exists and remembers its name and rate; no audio flows until
    // startRunning(). A capture that is already running is ended first, even if this open then
    // fails.
    OpenResult open(const AudioSourceInfo& source, double sampleRate) override
    {
        OpenResult result;
        if (!system_->loop) {
            result.message = "no PulseAudio main loop";
            return result;
        }
        system_->lock();
        dropStreamLocked();
        opened_ = false;
        std::string error;
        if (!system_->ensureContextLocked(&error)) {
            system_->unlock();
            result.code = PA_ERR_CONNECTIONREFUSED;
            result.message = error;
            return result;
        }
        // The source must still be there and still be a microphone.
        struct Lookup {
            pa_threaded_mainloop* loop;
            bool done = false;
            bool found = false;
        } lookup{system_->loop};
        pa_operation* op = pa_context_get_source_info_by_name(
            system_->context, source.name.c_str(),
            [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                auto* l = static_cast<Lookup*>(userdata);
                // The callback runs for a found source and then once more with eol set; an unknown
                // name brings just the end mark, with a negative eol. So done without found means
                // missing, and not done means no answer.
                if (eol != 0) {
                    l->done = true;
                    pa_threaded_mainloop_signal(l->loop, 0);
                    return;
                }
                // A monitor source counts as not found, even if its name is given exactly.
                if (info && !isMonitorSource(info))
                    l->found = true;
            },
            &lookup);
        const bool answered = system_->finishOperationLocked(op, lookup.done, kQuerySeconds);
        if (!answered) {
            result.code = PA_ERR_TIMEOUT;
            result.message = "the sound server did not answer";
        } else if (!lookup.found) {
            result.status = OpenStatus::sourceMissing;
        } else {
            sourceName_ = source.name;
            sampleRate_ = sampleRate;
            opened_ = true;
            result.status = OpenStatus::opened;
        }
        system_->unlock();
        return result;
    }

    void close() override
    {
        if (!system_->loop)
            return;
        system_->lock();
        dropStreamLocked();
        // Unlike stopRunning(), this also forgets the opening, so startRunning() returns false
        // until the next open().
        opened_ = false;
        system_->unlock();
    }

    bool startRunning() override
    {
        if (!system_->loop)
            return false;
        system_->lock();
        const bool ok = startLocked();
        system_->unlock();
        return ok;
    }

    void stopRunning() override
    {
        if (!system_->loop)
            return;
        // Taking the lock waits out a delivery in progress; after the stream is gone
        // nothing more is delivered.
        system_->lock();
        // opened_ stays set, so startRunning() can follow without another open().
        dropStreamLocked();
        system_->unlock();
    }

    bool isRunning() const override
    {
        if (!system_->loop)
            return false;
        system_->lock();
        // After a failure running_ is already false while the stream object stays until the next
        // drop; both are tested, together with the stream's own state.
        const bool running = running_ && stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
        system_->unlock();
        return running;
    }

    // The connection to the server broke: a running capture has stopped for good.
    void contextLostLocked()
    {
        // A broken connection can also show up in streamStateChanged. Whichever comes first clears
        // running_, so the sink hears of the failure once.
        if (running_) {
            running_ = false;
            if (sink_)
                sink_->captureFailed("sound server connection lost");
        }
    }

private:
    bool startLocked()
    {
        if (!opened_)
            return false;
        // Starting a running capture succeeds and changes nothing.
        if (running_ && stream_)
            return true;
        // A capture that failed leaves its dead stream behind; it is released before a new one is
        // made.
        dropStreamLocked();
        // Reconnects if necessary, so a start can succeed after the server was restarted.
        if (!system_->ensureContextLocked(nullptr))
            return false;

        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = static_cast<uint32_t>(sampleRate_);
        spec.channels = 1;
        if (!pa_sample_spec_valid(&spec))
            return false;
        pa_channel_map map;
        pa_channel_map_init_mono(&map);

        stream_ = pa_stream_new(system_->context, "Dictation", &spec, &map);
        if (!stream_)
            return false;
        pa_stream_set_state_callback(stream_, &PulseCapture::streamStateChanged, this);
        pa_stream_set_read_callback(stream_, &PulseCapture::streamReadable, this);
        pa_stream_set_suspended_callback(stream_, &PulseCapture::streamSuspended, this);

        pa_buffer_attr attr{};
        // The largest buffer the server allows (4 MB: over a minute of 16 kHz float), so a
        // reader held up by a busy machine finds every sample still there.
        attr.maxlength = static_cast<uint32_t>(-1);
        // The value -1 asks for the server's default. These three fields concern playback and have
        // no effect on a record stream.
        attr.tlength = static_cast<uint32_t>(-1);
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        // At 16 kHz mono float, 20 ms is 320 frames of 4 bytes, so 1280 bytes.
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));
        // Never follow the server to another source: a vanished microphone ends the
        // capture instead of silently recording from a different one.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        // Reset before connecting, because the first fragments can arrive while this function is
        // still waiting.
        holes_ = 0;
        // A successful return means the request was sent; the wait below finds out whether the
        // stream became ready.
        if (pa_stream_connect_record(stream_, sourceName_.c_str(), &attr, flags) < 0) {
            dropStreamLocked();
            return false;
        }
        const bool settled = system_->waitLocked([this] {
            const auto state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        }, kStreamStartSeconds);
        if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            applog::error(std::string("capture stream did not start: ") +
                          (settled ? pa_strerror(pa_context_errno(system_->context)) : "timed out"));
            dropStreamLocked();
            return false;
        }
        if (system_->startHold && !holdStartLocked())
            return false;
        // Set last: a stream that fails before this point is reported by the false return and not
        // through captureFailed, since streamStateChanged tests this flag.
        running_ = true;
        return true;
    }

    // A test's hold, with the lock released as it is for a starter not yet woken. False when the
    // stream did not stay ready meanwhile.
    bool holdStartLocked()
    {
        // Copied, because the lock is released during the call and the member could be replaced
        // meanwhile.
        const std::function<void()> hold = system_->startHold;
        system_->unlock();
        hold();
        system_->lock();
        // With the lock released, another thread may have dropped the stream or the server may
        // have ended it, so both are checked again.
        if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY)
            return true;
        dropStreamLocked();
        return false;
    }

    void dropStreamLocked()
    {
        // Cleared even when there is no stream. The source name and rate are kept for a later
        // start.
        running_ = false;
        if (!stream_)
            return;
        // Cleared before disconnecting, which changes the stream's state and would otherwise call
        // back into an object that may be in its destructor.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    static void streamStateChanged(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<PulseCapture*>(userdata);
        const auto state = pa_stream_get_state(stream);
        // While a start is still waiting, running_ is false, so a failure just wakes the waiter
        // below and the sink is not told.
        if (!PA_STREAM_IS_GOOD(state) && self->running_) {
            self->running_ = false;
            if (self->sink_) {
                // An error number of 0 means the stream ended without a recorded error, so a plain
                // text is used.
                const int code = pa_context_errno(pa_stream_get_context(stream));
                self->sink_->captureFailed(code ? pa_strerror(code) : "capture stream ended");
            }
        }
        // Wakes the wait in startLocked(), which then looks at the stream's state itself.
        pa_threaded_mainloop_signal(self->system_->loop, 0);
    }

    static void streamSuspended(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<PulseCapture*>(userdata);
        // The callback also comes on resume, and the query returns a negative number on error, so
        // only exactly 1 counts. The capture is left running.
        if (self->running_ && self->sink_ && pa_stream_is_suspended(stream) == 1)
            self->sink_->captureInterrupted("source suspended");
    }

    static void streamReadable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<PulseCapture*>(userdata);
        // One callback can stand for several fragments, so the buffer is drained completely.
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            // A failing pa_stream_readable_size returns the largest size_t, which passes the
            // loop's test; the peek then fails and ends the loop. With zero bytes there is no
            // fragment to drop.
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // Whole frames only. A hole (audio the server lost) becomes silence of its length, so
            // the pauses after it keep their place in time; it is logged and counted.
            // Delivered from the stream's first fragment, not only once the starting thread has
            // seen it ready: the server sends what the source holds at once, and dropping that until
            // the thread woke (late on a busy machine) made where a recording starts depend on load.
            const size_t frames = bytes / sizeof(float);
            if (frames > 0 && self->sink_) {
                // A null pointer with a nonzero size is how libpulse marks a hole.
                if (data) {
                    // The fragment may not be aligned for float: copy before reading.
                    self->scratch_.resize(frames);
                    std::memcpy(self->scratch_.data(), data, frames * sizeof(float));
                } else {
                    self->scratch_.assign(frames, 0.0f);
                    ++self->holes_;
                    applog::error("capture: the sound server's stream has a hole of " + std::to_string(frames) + " frames (hole "
                        + std::to_string(self->holes_) + " of this capture), filled with silence");
                }
                // Runs on the loop's thread with the lock held, so the sink must not call methods
                // of this class that take the lock. The samples are valid for this call only, as
                // the next fragment overwrites them.
                self->sink_->captureDelivered(self->scratch_.data(), frames);
            }
            // Needed even when nothing was delivered; otherwise the next peek would return the
            // same fragment again.
            pa_stream_drop(stream);
        }
    }

    std::shared_ptr<PulseAudioSystem::Impl> system_;
    // Not owned; read by the callbacks and changed under the lock.
    AudioCaptureSink* sink_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::string sourceName_;
    double sampleRate_ = 48000;
    // Set by a successful open(), cleared by close() or a new open(), and kept across stops and
    // failures.
    bool opened_ = false;
    bool running_ = false;
    std::size_t holes_ = 0; // of this capture, on the sound server's thread
    // Kept between deliveries so that its memory is reused.
    std::vector<float> scratch_;
};

void PulseAudioSystem::Impl::contextStateChanged(pa_context* c, void* userdata)
{
    auto* self = static_cast<Impl*>(userdata);
    const auto state = pa_context_get_state(c);
    // Called at each step of connecting, but only a failed or terminated state counts as a loss.
    // The broken context is left in place for ensureContextLocked() to replace.
    if (!PA_CONTEXT_IS_GOOD(state)) {
        self->contextLost = true;
        for (PulseCapture* capture : self->captures)
            capture->contextLostLocked();
        self->notifySourcesChanged();
    }
    pa_threaded_mainloop_signal(self->loop, 0);
}

PulseAudioSystem::PulseAudioSystem() : impl_(std::make_shared<Impl>())
{
    // No context exists yet, so no callback can be reading the owner at this moment.
    impl_->owner = this;
    if (!impl_->loop)
        applog::error("PulseAudio main loop could not start");
}

PulseAudioSystem::~PulseAudioSystem()
{
    if (impl_->loop) {
        impl_->lock();
        // Captures may keep the Impl and its callbacks alive after this; they then find no owner
        // to notify.
        impl_->owner = nullptr;
        impl_->unlock();
    }
}

// Asks for the sources and the default source's name; any failure to get the sources gives an
// empty list. Blocks the calling thread for the bounded waits.
AudioSourceList PulseAudioSystem::sources()
{
    AudioSourceList list;
    if (!impl_->loop)
        return list;
    impl_->lock();
    std::string error;
    if (!impl_->ensureContextLocked(&error)) {
        impl_->unlock();
        applog::error("sound server unavailable: " + error);
        return list;
    }
    struct Query {
        pa_threaded_mainloop* loop;
        std::vector<AudioSourceInfo> sources;
        std::string defaultName;
        bool sourcesDone = false;
        bool serverDone = false;
    } query{impl_->loop, {}, {}, false, false};
    pa_operation* sourcesOp = pa_context_get_source_info_list(
        impl_->context,
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (eol != 0) {
                q->sourcesDone = true;
                pa_threaded_mainloop_signal(q->loop, 0);
                return;
            }
            if (info && !isMonitorSource(info))
                q->sources.push_back(sourceInfoFrom(info));
        },
        &query);
    // Sent before waiting for the first request, so the server can work on both at once.
    pa_operation* serverOp = pa_context_get_server_info(
        impl_->context,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info && info->default_source_name)
                q->defaultName = info->default_source_name;
            q->serverDone = true;
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query);
    // Both operations must be finished or cancelled before this function returns, since their
    // callbacks write to `query` on its stack.
    const bool listed = impl_->finishOperationLocked(sourcesOp, query.sourcesDone, kQuerySeconds);
    impl_->finishOperationLocked(serverOp, query.serverDone, kQuerySeconds);
    impl_->unlock();

    // A list cut short by the deadline is thrown away and not passed off as complete.
    if (!listed)
        return list;
    list.sources = std::move(query.sources);
    // The server's default may be a monitor, which was filtered out above, or may be unknown
    // because the second request failed. The default name is then left empty, so a default that is
    // given is also in the list.
    const bool defaultListed = std::any_of(list.sources.begin(), list.sources.end(),
                                           [&](const AudioSourceInfo& s) { return s.name == query.defaultName; });
    if (!query.defaultName.empty() && defaultListed)
        list.defaultName = query.defaultName;
    return list;
}

std::unique_ptr<AudioCaptureDevice> PulseAudioSystem::makeCaptureDevice()
{
    // The capture shares the Impl, so it stays usable after this object is destroyed.
    return std::make_unique<PulseCapture>(impl_);
}

void PulseAudioSystem::holdStartsOnceReady(std::function<void()> hold)
{
    if (!impl_->loop)
        return;
    impl_->lock();
    // Affects later starts; an empty function turns the hold off again.
    impl_->startHold = std::move(hold);
    impl_->unlock();
}

AudioSystem& AudioSystem::shared()
{
    // Looked up at each call, so a reference obtained before an override began still points to the
    // earlier system.
    if (gOverride)
        return *gOverride;
    static PulseAudioSystem* system = new PulseAudioSystem(); // lives for the process
    return *system;
}

// Remembers the override in force before it, so nested ones unwind correctly when they are
// destroyed in reverse order.
ScopedAudioSystemOverride::ScopedAudioSystemOverride(AudioSystem& replacement) : previous_(gOverride)
{
    gOverride = &replacement;
}

ScopedAudioSystemOverride::~ScopedAudioSystemOverride()
{
    gOverride = previous_;
}

} // namespace sayloft
