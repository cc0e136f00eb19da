#include "ui/TrayIconPresentation.h"

namespace sayloft::TrayIconPresentation {

Look look(const DictationStatus& status, bool microphoneReady)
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
    return { QStringLiteral("text.bubble.fill"), QStringLiteral("Sayloft, ready") };
}

} // namespace sayloft::TrayIconPresentation
