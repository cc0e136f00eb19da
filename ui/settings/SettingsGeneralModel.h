#pragma once
// What the General tab of the settings window shows, worked out from the settings and the
// microphones the sound server lists: the microphone options and their start-up times, the
// status line under them, the talk-key options and titles, and the help texts that follow a
// value. Pure functions; any thread.
#include "services/common/CleanupLevel.h"
#include "services/common/HotkeyChoice.h"
#include "services/common/MicrophoneSelection.h"
#include "services/common/RecordingMode.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sayloft::SettingsGeneralModel {

struct MicrophoneOption {
    QString text;
    MicrophoneSelection selection;
    bool operator==(const MicrophoneOption&) const = default;
};

struct HotkeyOption {
    QString text;
    HotkeyChoice key;
    bool operator==(const HotkeyOption&) const = default;
};

// The id of the first built-in input, or none.
std::optional<QString> builtInMicrophoneID(const std::vector<MicrophoneInput>& inputs);
// The name, plus ", ~N ms startup" when a start-up time is known for the device key.
QString microphoneLabel(const QString& name, const std::optional<QString>& deviceKey,
    const MicrophoneStartupHistory& history);
// Built-in (only when there is one), the system default, one per input, then the disconnected
// stored device when it is missing.
std::vector<MicrophoneOption> microphoneOptions(const std::vector<MicrophoneInput>& inputs,
    const std::optional<QString>& systemMicrophoneID, const MicrophoneSelection& selection,
    const MicrophoneStartupHistory& history);
// The option the picker shows for the stored selection: a built-in choice with no built-in
// microphone records from the system default, and shows as that.
MicrophoneSelection shownMicrophone(const std::vector<MicrophoneInput>& inputs, const MicrophoneSelection& selection);
QString microphoneStatusText(const std::vector<MicrophoneInput>& inputs, const MicrophoneSelection& selection);
// The picker's help and the caption under it, for the choices there are.
QString microphoneHelp(const std::vector<MicrophoneInput>& inputs);
QString microphoneCaption(const std::vector<MicrophoneInput>& inputs);

// The keys this desktop can listen for; Fn is offered only while it is the stored choice.
std::vector<HotkeyOption> hotkeyOptions(HotkeyChoice current);
QString hotkeyPickerTitle(RecordingMode mode);

QString autoPasteHelp(bool autoPaste);
// The permission warning shows when pasting is on and neither posting the paste keystroke nor
// reading the text around the cursor is allowed. Asked in that order, stopping at the first
// that rules the warning out: the accessibility check is a D-Bus round trip.
bool showsAutoPasteWarning(bool autoPaste, const std::function<bool()>& postGranted,
    const std::function<bool()>& accessibilityGranted);

} // namespace sayloft::SettingsGeneralModel
