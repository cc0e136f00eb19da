#pragma once
// What the tray icon shows for a dictation status: its symbol and the label a screen reader
// speaks. Pure function; any thread.
#include "pipeline/DictationStatus.h"

#include <QString>

namespace sayloft::TrayIconPresentation {

struct Look {
    QString symbol;
    QString spokenLabel;
    bool operator==(const Look&) const = default;
};

Look look(const DictationStatus& status, bool microphoneReady);

} // namespace sayloft::TrayIconPresentation
