/*
 * Maps dictation and update states to a symbol and spoken text. TrayIcon joins the look's label
 * and the update suffix into one tooltip, which is why the suffixes begin with a comma.
 */
#include "ui/tray/TrayIconPresentation.h"

namespace sayloft::TrayIconPresentation {

Look look(const DictationStatus& status, bool microphoneReady, bool microphoneMissing)
{
    using Kind = DictationStatus::Kind;
    switch (status.kind) {
    case Kind::recording:
        return { QStringLiteral("waveform"),
            microphoneReady ? QStringLiteral("Sayloft, listening") : QStringLiteral("Sayloft, starting microphone") };
    case Kind::transcribing: return { QStringLiteral("ellipsis.bubble.fill"), QStringLiteral("Sayloft, transcribing") };
    // Both fall through to the microphone check below. Recording and transcribing have already
    // returned, so a microphone lost meanwhile does not replace their symbols.
    case Kind::idle:
    case Kind::message: break;
    }
    if (microphoneMissing)
        return { QStringLiteral("mic.slash"), QStringLiteral("Sayloft, no microphone") };
    return { QStringLiteral("text.bubble.fill"), QStringLiteral("Sayloft, ready") };
}

QString updateSuffix(const UpdatePresentationState& update)
{
    switch (update.kind) {
    case UpdatePresentationState::Kind::ready: return QStringLiteral(", update ready to install");
    case UpdatePresentationState::Kind::installing: return QStringLiteral(", installing update");
    default: return {};
    }
}

std::optional<QString> readyVersion(const UpdatePresentationState& update)
{
    // `value` is taken as a version only in the ready state; while installing there is none, so
    // the halo and dot go away.
    if (update.is(UpdatePresentationState::Kind::ready))
        return update.value;
    return std::nullopt;
}

} // namespace sayloft::TrayIconPresentation
