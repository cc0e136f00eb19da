#pragma once
// What the tray window's header shows for a dictation status: the status line under the title
// and the symbol with its colour. Pure functions; any thread.
#include "pipeline/DictationStatus.h"
#include "platform/AudioCaptureDevice.h"
#include "services/common/HotkeyChoice.h"
#include "services/common/RecordingMode.h"

#include <QString>

namespace sayloft::TrayWindowStatus {

// How the header symbol is tinted.
enum class Tint { secondary, red, accent };

struct Symbol {
    QString name;
    Tint tint = Tint::secondary;
    bool operator==(const Symbol&) const = default;
};

// What the sound server says of the microphone dictation records from.
enum class Microphone { available, missing, muted, zeroVolume };
// Missing wins: a muted source that is not there is not there.
Microphone microphone(bool missing, MicrophoneSilence silence);

// The talk key as its keycap reads on a PC keyboard.
QString keyLabel(HotkeyChoice key);
// "Ready — hold Right Alt to talk" (or that no microphone was found, or that it is muted or at
// zero volume, while that lasts), "Listening…", the flash text itself, …
QString statusLine(const DictationStatus& status, bool microphoneReady, Microphone microphone, RecordingMode mode,
    HotkeyChoice key);
Symbol symbol(const DictationStatus& status);

} // namespace sayloft::TrayWindowStatus
