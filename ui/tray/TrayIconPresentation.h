#pragma once
// What the tray icon shows for a dictation status: its symbol and the label a screen reader
// speaks; between dictations, a crossed-out microphone while the sound server offers none;
// and what it adds for an update. Pure functions; any thread.
#include "pipeline/DictationStatus.h"
#include "services/updates/UpdatePresentationState.h"

#include <QString>

#include <optional>

namespace sayloft::TrayIconPresentation {

struct Look {
    QString symbol;
    QString spokenLabel;
    bool operator==(const Look&) const = default;
};

Look look(const DictationStatus& status, bool microphoneReady, bool microphoneMissing = false);

// Appended to the spoken label: ", update ready to install", ", installing update" or nothing.
QString updateSuffix(const UpdatePresentationState& update);
// The version of a downloaded update that is ready (the icon shows its halo and dot), or none.
std::optional<QString> readyVersion(const UpdatePresentationState& update);

} // namespace sayloft::TrayIconPresentation
