#pragma once
// What the tray icon shows for a dictation status: its symbol and the label a screen reader
// speaks; between dictations, a crossed-out microphone while the sound server offers none.
// Pure function; any thread.
#include "pipeline/DictationStatus.h"

#include <QString>

namespace sayloft::TrayIconPresentation {

struct Look {
    QString symbol;
    QString spokenLabel;
    bool operator==(const Look&) const = default;
};

Look look(const DictationStatus& status, bool microphoneReady, bool microphoneMissing = false);

} // namespace sayloft::TrayIconPresentation
