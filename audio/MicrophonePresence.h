#pragma once
// Whether the sound server offers any microphone at all, followed through the server's own
// source events (never polled), so the tray icon and the first-run setup can say so while none
// is there and clear by themselves when one comes back. The list is read on a worker queue
// ("com.sayloft.mic-presence"); the answer and `changed` live on the main thread. Main thread only.
#include "platform/base/Async.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <memory>

namespace sayloft {

class AudioSystem;

class MicrophonePresence : public QObject {
    Q_OBJECT
public:
    // Reads the list once at once, then at every source event of `audio`, which outlives this.
    explicit MicrophonePresence(AudioSystem& audio, QObject* parent = nullptr);
    ~MicrophonePresence() override;

    // True once a reading found no microphone (or no sound server); false before the first
    // reading, so nothing claims a missing microphone that was never looked for.
    bool missing() const { return missing_; }
    // A reading has answered.
    bool known() const { return known_; }

    // Reads the list again; readings asked for while one runs are folded into one more.
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<void> readLoop();

    AudioSystem& audio_;
    bool missing_ = false;
    bool known_ = false;
    bool reading_ = false;
    bool again_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Last: its worker finishes before the rest goes away.
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace sayloft
