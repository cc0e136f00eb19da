/*
 * Keeps typed settings in memory in step with the text, Booleans and data of the settings file.
 * The constructor fills the fields through load, which also writes repaired values back. After
 * that, values travel two ways: a setter changes the field, notifies observers and then writes the
 * key, while reload takes the file's values into the fields and writes nothing. Both readers apply
 * the same fallbacks, so a change to how a key is read has to be made in load and in reload.
 */
#include "services/settings/AppSettings.h"

#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"

#include <QUuid>

namespace sayloft {
namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The length is passed along because a string_view need not end in a zero byte.
QString raw(std::string_view value)
{
    return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

// Loading here means that the fields are filled before anyone can connect to a signal, so load
// changes them without emitting.
AppSettings::AppSettings(SettingsFile& defaults, LoginItemApplier applyLoginItem, QObject* parent)
    : QObject(parent), defaults_(defaults), applyLoginItem_(std::move(applyLoginItem))
{
    load();
}

void AppSettings::load()
{
    // 1. A stored "medium" becomes "format"; absent or unknown becomes "light"; always written back.
    const auto storedLevel = defaults_.stringValue(key(settingKeys::cleanupLevel.name));
    // The default is dereferenced without a check, so the default text of this key must be a name
    // that cleanupLevelFromRaw knows.
    const CleanupLevel defaultLevel = *cleanupLevelFromRaw(settingKeys::cleanupLevel.defaultString());
    if (!storedLevel)
        cleanupLevel_ = defaultLevel;
    else if (*storedLevel == QStringLiteral("medium"))
        cleanupLevel_ = CleanupLevel::format;
    else
        cleanupLevel_ = cleanupLevelFromRaw(storedLevel->toStdString()).value_or(defaultLevel);
    defaults_.setString(key(settingKeys::cleanupLevel.name), raw(rawValue(cleanupLevel_)));

    // 2. An absent, unknown or non-text talk key reads as the default; an unknown one stays
    // stored until the user picks one.
    const QString storedHotkey = defaults_.stringValue(key(settingKeys::hotkey.name)).value_or(QString());
    // The argument of value_or is evaluated even when the stored name is good, so the default name
    // must parse on every load.
    hotkey_ = hotkeyChoiceFromRaw(storedHotkey.toStdString()).value_or(*hotkeyChoiceFromRaw(settingKeys::hotkey.defaultString()));

    // 3. Only exactly "toggle" toggles.
    const QString storedMode = defaults_.stringValue(key(settingKeys::recordingMode.name)).value_or(QString());
    recordingMode_ = storedMode == QStringLiteral("toggle") ? RecordingMode::toggle : RecordingMode::hold;

    // 4.
    for (auto [entry, field] : { std::pair { &settingKeys::onboardingComplete, &onboardingComplete_ },
             std::pair { &settingKeys::onboardingFinished, &onboardingFinished_ } })
        *field = defaults_.boolValue(key(entry->name)).value_or(entry->defaultBool());

    // 5. Anything but a stored Boolean pastes; nothing is written back.
    autoPaste_ = defaults_.boolValue(key(settingKeys::autoPaste.name)).value_or(settingKeys::autoPaste.defaultBool());

    // 6. Always written back in its current form; the older key is left alone.
    microphoneSelection_ = MicrophoneSelection::load(defaults_);
    defaults_.setString(key(settingKeys::microphoneSelection.name), microphoneSelection_.storageString());

    // 7. Undecodable history loads empty and stays stored until the next start-up time replaces it.
    microphoneStartupHistory_ = {};
    if (const auto data = defaults_.dataValue(key(settingKeys::microphoneStartupHistory.name))) {
        if (auto history = MicrophoneStartupHistory::decode(*data))
            microphoneStartupHistory_ = std::move(*history);
    }

    // 8. Nothing reads it; it is stored as it always was.
    defaults_.setBool(key(settingKeys::useDictationEngine.name), settingKeys::useDictationEngine.defaultBool());

    // 9.
    developerToolsVocabularyEnabled_ = defaults_.boolValue(key(settingKeys::developerToolsVocabularyEnabled.name))
                                           .value_or(settingKeys::developerToolsVocabularyEnabled.defaultBool());

    // 10, 11. Anything but a stored Boolean becomes the default (true), written back. The login
    // item itself is applied by the launch sequence, not here.
    for (auto [entry, field] : { std::pair { &settingKeys::betaUpload, &betaUpload_ },
             std::pair { &settingKeys::openAtLogin, &openAtLogin_ } }) {
        // The test asks whether a Boolean is stored, not whether it is true: a stored false enters
        // this branch and stays false.
        if (const auto stored = defaults_.boolValue(key(entry->name))) {
            *field = *stored;
        } else {
            *field = entry->defaultBool();
            defaults_.setBool(key(entry->name), *field);
        }
    }

    // 12. Created once and never changed.
    if (const auto stored = defaults_.stringValue(key(settingKeys::deviceID.name))) {
        // Text found here is taken as it stands, without checking that it is a UUID.
        deviceID_ = *stored;
    } else {
        // Gives 36 characters with hyphens and upper-case letters, saved at once so that the next
        // start finds the same identifier.
        deviceID_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults_.setString(key(settingKeys::deviceID.name), deviceID_);
    }
}

// Works through the properties one at a time and notifies after each, so an observer called early
// can still see old values in the properties that come later. deviceID_ is not read again and
// keeps the value from load.
QStringList AppSettings::reload()
{
    QStringList changed;
    // Compares first, so a key that was rewritten with the same value causes no signal and is not
    // listed. The field is set before the signal goes out, so observers read the new value through
    // the getter.
    auto follow = [&](auto& field, auto value, const char* name, void (AppSettings::*signal)()) {
        if (value == field)
            return;
        field = std::move(value);
        changed.append(key(name));
        emit(this->*signal)();
    };

    // Follows the rules of step 1 in load but leaves the file alone. If the field is already
    // format and another process stores "medium", the level comes out as format again and nothing
    // is reported.
    const auto storedLevel = defaults_.stringValue(key(settingKeys::cleanupLevel.name));
    const CleanupLevel defaultLevel = *cleanupLevelFromRaw(settingKeys::cleanupLevel.defaultString());
    CleanupLevel level = defaultLevel;
    if (storedLevel && *storedLevel == QStringLiteral("medium"))
        level = CleanupLevel::format;
    else if (storedLevel)
        level = cleanupLevelFromRaw(storedLevel->toStdString()).value_or(defaultLevel);
    follow(cleanupLevel_, level, settingKeys::cleanupLevel.name, &AppSettings::cleanupLevelChanged);

    // A key that was removed or holds an unknown name gives the default here too, so deleting it
    // in the file moves a changed talk key back to the default.
    const QString storedHotkey = defaults_.stringValue(key(settingKeys::hotkey.name)).value_or(QString());
    follow(hotkey_, hotkeyChoiceFromRaw(storedHotkey.toStdString()).value_or(*hotkeyChoiceFromRaw(settingKeys::hotkey.defaultString())),
        settingKeys::hotkey.name, &AppSettings::hotkeyChanged);

    const QString storedMode = defaults_.stringValue(key(settingKeys::recordingMode.name)).value_or(QString());
    follow(recordingMode_, storedMode == QStringLiteral("toggle") ? RecordingMode::toggle : RecordingMode::hold,
        settingKeys::recordingMode.name, &AppSettings::recordingModeChanged);

    // Unlike steps 10 and 11 of load, a missing or non-Boolean value yields the default without
    // being stored.
    auto readBool = [&](const SettingKey& entry) { return defaults_.boolValue(key(entry.name)).value_or(entry.defaultBool()); };
    follow(onboardingComplete_, readBool(settingKeys::onboardingComplete), settingKeys::onboardingComplete.name,
        &AppSettings::onboardingCompleteChanged);
    follow(onboardingFinished_, readBool(settingKeys::onboardingFinished), settingKeys::onboardingFinished.name,
        &AppSettings::onboardingFinishedChanged);
    follow(autoPaste_, readBool(settingKeys::autoPaste), settingKeys::autoPaste.name, &AppSettings::autoPasteChanged);
    follow(developerToolsVocabularyEnabled_, readBool(settingKeys::developerToolsVocabularyEnabled),
        settingKeys::developerToolsVocabularyEnabled.name, &AppSettings::developerToolsVocabularyEnabledChanged);
    follow(betaUpload_, readBool(settingKeys::betaUpload), settingKeys::betaUpload.name, &AppSettings::betaUploadChanged);
    // Remembered because follow overwrites the field, and the login item should be touched only if
    // the choice really changed.
    const bool wasOpenAtLogin = openAtLogin_;
    follow(openAtLogin_, readBool(settingKeys::openAtLogin), settingKeys::openAtLogin.name, &AppSettings::openAtLoginChanged);
    if (openAtLogin_ != wasOpenAtLogin && applyLoginItem_)
        applyLoginItem_(openAtLogin_);

    follow(microphoneSelection_, MicrophoneSelection::load(defaults_), settingKeys::microphoneSelection.name,
        &AppSettings::microphoneSelectionChanged);

    // Three cases are kept apart: no stored data gives an empty history, readable data replaces
    // the current one, and undecodable data keeps the current one, which follow then sees as
    // unchanged. In load the last case gives an empty history, as there is nothing earlier to
    // keep.
    MicrophoneStartupHistory history;
    if (const auto data = defaults_.dataValue(key(settingKeys::microphoneStartupHistory.name))) {
        if (auto decoded = MicrophoneStartupHistory::decode(*data))
            history = std::move(*decoded);
        else
            history = microphoneStartupHistory_; // an unreadable value changes nothing
    }
    follow(microphoneStartupHistory_, std::move(history), settingKeys::microphoneStartupHistory.name,
        &AppSettings::microphoneStartupHistoryChanged);
    return changed;
}

// Observers are called before the key is written, so during the signal the getter has the new
// level while the file still has the old one. The other setters that write a key keep this order.
void AppSettings::setCleanupLevel(CleanupLevel value)
{
    if (value != cleanupLevel_) {
        cleanupLevel_ = value;
        emit cleanupLevelChanged();
    }
    defaults_.setString(key(settingKeys::cleanupLevel.name), raw(rawValue(value)));
}

// The write happens even when nothing changed, and that matters here: with an unknown name stored,
// hotkey_ already holds the default, so choosing the default emits nothing but still replaces the
// unknown name.
void AppSettings::setHotkey(HotkeyChoice value)
{
    if (value != hotkey_) {
        hotkey_ = value;
        emit hotkeyChanged();
    }
    defaults_.setString(key(settingKeys::hotkey.name), raw(rawValue(value)));
}

// Any stored text other than "toggle" counts as hold, so setting hold may emit nothing and still
// put the proper name in the file.
void AppSettings::setRecordingMode(RecordingMode value)
{
    if (value != recordingMode_) {
        recordingMode_ = value;
        emit recordingModeChanged();
    }
    defaults_.setString(key(settingKeys::recordingMode.name), raw(rawValue(value)));
}

void AppSettings::setOnboardingComplete(bool value)
{
    if (value != onboardingComplete_) {
        onboardingComplete_ = value;
        emit onboardingCompleteChanged();
    }
    defaults_.setBool(key(settingKeys::onboardingComplete.name), value);
}

void AppSettings::setOnboardingFinished(bool value)
{
    if (value != onboardingFinished_) {
        onboardingFinished_ = value;
        emit onboardingFinishedChanged();
    }
    defaults_.setBool(key(settingKeys::onboardingFinished.name), value);
}

// When the stored value is not a Boolean, the field holds the default; setting that same default
// is what puts a real Boolean in the file.
void AppSettings::setAutoPaste(bool value)
{
    if (value != autoPaste_) {
        autoPaste_ = value;
        emit autoPasteChanged();
    }
    defaults_.setBool(key(settingKeys::autoPaste.name), value);
}

void AppSettings::setDeveloperToolsVocabularyEnabled(bool value)
{
    if (value != developerToolsVocabularyEnabled_) {
        developerToolsVocabularyEnabled_ = value;
        emit developerToolsVocabularyEnabledChanged();
    }
    defaults_.setBool(key(settingKeys::developerToolsVocabularyEnabled.name), value);
}

void AppSettings::setBetaUpload(bool value)
{
    if (value != betaUpload_) {
        betaUpload_ = value;
        emit betaUploadChanged();
    }
    defaults_.setBool(key(settingKeys::betaUpload.name), value);
}

// The file is written before the login item is applied. Calling this with the current value emits
// nothing but applies the item again, whereas reload applies it only after a change.
void AppSettings::setOpenAtLogin(bool value)
{
    if (value != openAtLogin_) {
        openAtLogin_ = value;
        emit openAtLoginChanged();
    }
    defaults_.setBool(key(settingKeys::openAtLogin.name), value);
    if (applyLoginItem_)
        applyLoginItem_(value);
}

// The comparison is written as a negated ==, so equality alone decides whether observers are told;
// the storage text is written in both cases.
void AppSettings::setMicrophoneSelection(const MicrophoneSelection& value)
{
    if (!(value == microphoneSelection_)) {
        microphoneSelection_ = value;
        emit microphoneSelectionChanged();
    }
    defaults_.setString(key(settingKeys::microphoneSelection.name), value.storageString());
}

// An equal history returns without a signal. A history set here is lost at exit unless a later
// recordMicrophoneStartup call saves it.
void AppSettings::setMicrophoneStartupHistory(const MicrophoneStartupHistory& value)
{
    if (value == microphoneStartupHistory_)
        return;
    microphoneStartupHistory_ = value;
    emit microphoneStartupHistoryChanged();
}

// Changes the history in place, so there is no old value to compare with, and both the signal and
// the write happen on each call.
void AppSettings::recordMicrophoneStartup(int milliseconds, const QString& deviceKey)
{
    // Observers hear of it even when the sample is ignored.
    microphoneStartupHistory_.record(milliseconds, deviceKey);
    emit microphoneStartupHistoryChanged();
    defaults_.setData(key(settingKeys::microphoneStartupHistory.name), microphoneStartupHistory_.encoded());
}

} // namespace sayloft
