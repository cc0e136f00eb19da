/*
 * Chooses the tray symbol and label from the dictation status and two microphone flags, with
 * recording and transcribing taking precedence over a missing microphone.
 */
#include "ui/TrayIconPresentation.h"

namespace sayloft::TrayIconPresentation {

Look look(const DictationStatus& status, bool microphoneReady, bool microphoneMissing)
{
    using Kind = DictationStatus::Kind;
    switch (status.kind) {
    case Kind::recording:
        return { QStringLiteral("waveform"),
            microphoneReady ? QStringLiteral("Sayloft, listening") : QStringLiteral("Sayloft, starting microphone") };
    case Kind::transcribing: return { QStringLiteral("ellipsis.bubble.fill"), QStringLiteral("Sayloft, transcribing") };
    case Kind::idle:
    case Kind::message: break;
    }
    // Reached only for idle and message, so a microphone lost while transcribing shows after that
    // ends.
    if (microphoneMissing)
        return { QStringLiteral("mic.slash"), QStringLiteral("Sayloft, no microphone") };
    return { QStringLiteral("text.bubble.fill"), QStringLiteral("Sayloft, ready") };
}

} // namespace sayloft::TrayIconPresentation
