#pragma once
// Whether the sound server offers any microphone at all, and whether the one dictation records
// from is muted or at zero volume, followed through the server's own source events (never
// polled), so the tray, the first-run setup and the talk key can say so while it lasts and clear
// by themselves when it ends. The list is read on a worker queue ("com.sayloft.mic-presence");
// the answers and `changed` live on the main thread. Main thread only.
#include "platform/AudioCaptureDevice.h"
#include "platform/base/Async.h"
#include "services/common/MicrophoneSelection.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace sayloft {

class MicrophonePresence : public QObject {
    Q_OBJECT
public:
    // Reads the list once at once, then at every source event of `audio`, which outlives this.
    // `selection` gives the user's microphone choice at each reading; a change of it calls refresh().
    MicrophonePresence(AudioSystem& audio, std::function<MicrophoneSelection()> selection, QObject* parent = nullptr);
    ~MicrophonePresence() override;

    // True once a reading found no microphone (or no sound server); false before the first
    // reading, so nothing claims a missing microphone that was never looked for.
    bool missing() const { return missing_; }
    // The chosen microphone's mute or zero volume at the last reading (either way it delivers only
    // silence); none before the first reading and while the choice resolves to no source.
    MicrophoneSilence silence() const { return silence_; }
    // A reading has answered.
    bool known() const { return known_; }

    // Reads the list again; readings asked for while one runs are folded into one more.
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<void> readLoop();

    AudioSystem& audio_;
    std::function<MicrophoneSelection()> selection_;
    bool missing_ = false;
    MicrophoneSilence silence_ = MicrophoneSilence::none;
    bool known_ = false;
    bool reading_ = false;
    bool again_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Last: its worker finishes before the rest goes away.
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace sayloft
