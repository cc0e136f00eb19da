/*
 * Turns a dictation status into the text and symbol of the header. microphone() folds two separate
 * facts into one value, statusLine() looks at that value while dictation is idle, and symbol()
 * goes by the status kind alone. Nothing is stored, so the caller passes the current values again
 * after each change.
 */
#include "ui/tray/TrayWindowStatus.h"

#include "ui/common/TrayWindowTexts.h"

namespace sayloft::TrayWindowStatus {

Microphone microphone(bool missing, MicrophoneSilence silence)
{
    if (missing)
        return Microphone::missing;
    switch (silence) {
    case MicrophoneSilence::muted: return Microphone::muted;
    case MicrophoneSilence::zeroVolume: return Microphone::zeroVolume;
    case MicrophoneSilence::none: break;
    }
    // With no default label in the switch, a compiler can warn when a new enumerator is left out.
    return Microphone::available;
}

QString keyLabel(HotkeyChoice key)
{
    switch (key) {
    case HotkeyChoice::rightAlt: return QStringLiteral("Right Alt");
    case HotkeyChoice::rightSuper: return QStringLiteral("Right Super");
    case HotkeyChoice::rightControl: return QStringLiteral("Right Ctrl");
    case HotkeyChoice::fn: return QStringLiteral("Fn");
    }
    return {};
}

QString statusLine(const DictationStatus& status, bool microphoneReady, Microphone microphone, RecordingMode mode,
    HotkeyChoice key)
{
    using Kind = DictationStatus::Kind;
    switch (status.kind) {
    case Kind::idle: {
        // Microphone trouble replaces the idle prompt only: a recording or a flash message keeps
        // its own line.
        if (microphone == Microphone::missing)
            return TrayWindowTexts::noMicrophone;
        if (microphone == Microphone::muted)
            return TrayWindowTexts::microphoneMuted;
        if (microphone == Microphone::zeroVolume)
            return TrayWindowTexts::microphoneAtZeroVolume;
        // Any mode but toggle reads as holding: toggle with rightAlt gives "Ready — tap Right Alt
        // to talk".
        const QString verb = mode == RecordingMode::toggle ? QStringLiteral("tap") : QStringLiteral("hold");
        return QStringLiteral("Ready \u2014 ") + verb + QChar(' ') + keyLabel(key) + QStringLiteral(" to talk");
    }
    case Kind::recording: return microphoneReady ? TrayWindowTexts::listening : TrayWindowTexts::startingMicrophone;
    case Kind::transcribing: return TrayWindowTexts::cleaningUp;
    case Kind::message: return status.text;
    }
    return {};
}

Symbol symbol(const DictationStatus& status)
{
    using Kind = DictationStatus::Kind;
    switch (status.kind) {
    case Kind::recording: return { QStringLiteral("mic.fill"), Tint::red };
    case Kind::transcribing: return { QStringLiteral("waveform"), Tint::accent };
    // A message changes the line but keeps the idle symbol.
    case Kind::idle:
    case Kind::message: break;
    }
    return { QStringLiteral("mic"), Tint::secondary };
}

} // namespace sayloft::TrayWindowStatus
