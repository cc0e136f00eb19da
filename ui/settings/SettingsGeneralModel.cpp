/*
 * Turns microphone and hotkey settings into the options, labels and help texts of the general
 * settings page. The functions keep no state: the caller passes in the device list, selection and
 * startup history, and gets plain values back. microphoneOptions() and shownMicrophone() belong
 * together, as the second names the choice to mark in the list built by the first.
 */
#include "ui/settings/SettingsGeneralModel.h"

#include "ui/settings/SettingsTexts.h"
#include "ui/common/TalkKeyNames.h"

#include <algorithm>

namespace sayloft::SettingsGeneralModel {

namespace T = SettingsTexts;

// The first input marked as built in wins if there are several.
std::optional<QString> builtInMicrophoneID(const std::vector<MicrophoneInput>& inputs)
{
    for (const auto& input : inputs) {
        if (input.isBuiltIn)
            return input.id;
    }
    return std::nullopt;
}

// With a name of "Headset" and an expected 120 ms the label reads "Headset, ~120 ms startup".
// Without an expected time the name stands alone.
QString microphoneLabel(const QString& name, const std::optional<QString>& deviceKey,
    const MicrophoneStartupHistory& history)
{
    const auto expected = history.expectedMilliseconds(deviceKey);
    if (!expected)
        return name;
    return name + QStringLiteral(", ~") + QString::number(*expected) + QStringLiteral(" ms startup");
}

namespace {

bool isListed(const std::vector<MicrophoneInput>& inputs, const QString& id)
{
    return std::any_of(inputs.begin(), inputs.end(), [&](const MicrophoneInput& input) { return input.id == id; });
}

// Only a choice of one particular device can be missing. The kind is tested first, so deviceID()
// is read for that kind alone.
bool storedDeviceMissing(const std::vector<MicrophoneInput>& inputs, const MicrophoneSelection& selection)
{
    return selection.kind() == MicrophoneSelection::Kind::device && !isListed(inputs, selection.deviceID());
}

} // namespace

// The order is built-in, system input, each device by name, then a stored device that is not
// connected. A built-in microphone appears both by role and by name, since the two are different
// selections. The last entry carries the stored selection itself, so it stays in the list while
// the device is away.
std::vector<MicrophoneOption> microphoneOptions(const std::vector<MicrophoneInput>& inputs,
    const std::optional<QString>& systemMicrophoneID, const MicrophoneSelection& selection,
    const MicrophoneStartupHistory& history)
{
    std::vector<MicrophoneOption> options;
    if (const auto builtIn = builtInMicrophoneID(inputs))
        options.push_back({ microphoneLabel(T::builtInMicrophone, builtIn, history), MicrophoneSelection::builtIn() });
    options.push_back({ microphoneLabel(T::systemInput, systemMicrophoneID, history), MicrophoneSelection::systemDefault() });
    for (const auto& input : inputs)
        options.push_back({ microphoneLabel(input.name, input.id, history), MicrophoneSelection::device(input.id) });
    if (storedDeviceMissing(inputs, selection))
        options.push_back({ T::disconnectedMicrophone, selection });
    return options;
}

// Without a built-in microphone the list has no such entry, so the system input is shown instead.
// The caller's selection is not changed.
MicrophoneSelection shownMicrophone(const std::vector<MicrophoneInput>& inputs, const MicrophoneSelection& selection)
{
    if (selection.kind() == MicrophoneSelection::Kind::builtIn && !builtInMicrophoneID(inputs))
        return MicrophoneSelection::systemDefault();
    return selection;
}

QString microphoneStatusText(const std::vector<MicrophoneInput>& inputs, const MicrophoneSelection& selection)
{
    if (storedDeviceMissing(inputs, selection))
        return T::reconnectMicrophone;
    return T::startupTimesExplained;
}

QString microphoneHelp(const std::vector<MicrophoneInput>& inputs)
{
    return builtInMicrophoneID(inputs) ? T::dictateWithHelp : T::dictateWithHelpNoBuiltIn;
}

QString microphoneCaption(const std::vector<MicrophoneInput>& inputs)
{
    return builtInMicrophoneID(inputs) ? T::microphoneCaption : T::microphoneCaptionNoBuiltIn;
}

std::vector<HotkeyOption> hotkeyOptions(HotkeyChoice current)
{
    std::vector<HotkeyOption> options;
    for (HotkeyChoice key : { HotkeyChoice::rightAlt, HotkeyChoice::rightSuper, HotkeyChoice::rightControl })
        options.push_back({ TalkKeyNames::label(key), key });
    // Offered only when it is already the current choice, so the picker has an entry to show for
    // it.
    if (current == HotkeyChoice::fn)
        options.push_back({ T::fnUnavailable, HotkeyChoice::fn });
    return options;
}

QString hotkeyPickerTitle(RecordingMode mode)
{
    return mode == RecordingMode::toggle ? T::tapKeyTitle : T::holdKeyTitle;
}

QString autoPasteHelp(bool autoPaste)
{
    return autoPaste ? T::autoPasteOnHelp : T::autoPasteOffHelp;
}

bool showsAutoPasteWarning(bool autoPaste, const std::function<bool()>& postGranted,
    const std::function<bool()>& accessibilityGranted)
{
    // Either permission is enough to drop the warning. With auto-paste off neither check is
    // called, and the second is called only when the first says no.
    return autoPaste && !postGranted() && !accessibilityGranted();
}

} // namespace sayloft::SettingsGeneralModel
