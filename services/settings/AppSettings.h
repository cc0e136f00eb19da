#pragma once
// The one settings object of the process. Each property is backed by one key of the
// settings file (services/common/SettingsKeys.h lists them with their defaults); loading (once, in the constructor) repairs and migrates stored
// values, and every setter writes its key at once. Main thread only.
#include "services/common/CleanupLevel.h"
#include "services/common/HotkeyChoice.h"
#include "services/common/MicrophoneSelection.h"
#include "services/common/RecordingMode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace sayloft {

class SettingsFile;

class AppSettings : public QObject {
    Q_OBJECT

public:
    // Applies the open-at-login choice; the application's writes the autostart entry.
    using LoginItemApplier = std::function<void(bool wantOn)>;

    AppSettings(SettingsFile& defaults, LoginItemApplier applyLoginItem, QObject* parent = nullptr);

    CleanupLevel cleanupLevel() const { return cleanupLevel_; }
    HotkeyChoice hotkey() const { return hotkey_; }
    RecordingMode recordingMode() const { return recordingMode_; }
    bool onboardingComplete() const { return onboardingComplete_; }
    bool onboardingFinished() const { return onboardingFinished_; }
    bool autoPaste() const { return autoPaste_; }
    bool developerToolsVocabularyEnabled() const { return developerToolsVocabularyEnabled_; }
    bool betaUpload() const { return betaUpload_; }
    bool openAtLogin() const { return openAtLogin_; }
    const MicrophoneSelection& microphoneSelection() const { return microphoneSelection_; }
    const MicrophoneStartupHistory& microphoneStartupHistory() const { return microphoneStartupHistory_; }
    const QString& deviceID() const { return deviceID_; }

    // Each setter notifies only when the value changes, and writes its key either way.
    void setCleanupLevel(CleanupLevel value);
    void setHotkey(HotkeyChoice value);
    void setRecordingMode(RecordingMode value);
    void setOnboardingComplete(bool value);
    void setOnboardingFinished(bool value);
    void setAutoPaste(bool value);
    void setDeveloperToolsVocabularyEnabled(bool value);
    void setBetaUpload(bool value);
    // Also applies the login item, changed or not.
    void setOpenAtLogin(bool value);
    void setMicrophoneSelection(const MicrophoneSelection& value);
    // Changes the property only; the history reaches the store through recordMicrophoneStartup.
    void setMicrophoneStartupHistory(const MicrophoneStartupHistory& value);

    // Adds one start-up time for a device and saves the whole history.
    void recordMicrophoneStartup(int milliseconds, const QString& deviceKey);

    // Another process changed the settings file: re-reads every property as loading does,
    // without writing anything back, and notifies the observers of those that changed (a
    // changed open-at-login choice is applied too). Returns the names of the changed keys.
    QStringList reload();

signals:
    void cleanupLevelChanged();
    void hotkeyChanged();
    void recordingModeChanged();
    void onboardingCompleteChanged();
    void onboardingFinishedChanged();
    void autoPasteChanged();
    void developerToolsVocabularyEnabledChanged();
    void betaUploadChanged();
    void openAtLoginChanged();
    void microphoneSelectionChanged();
    void microphoneStartupHistoryChanged();

private:
    void load();

    SettingsFile& defaults_;
    LoginItemApplier applyLoginItem_;

    CleanupLevel cleanupLevel_ = CleanupLevel::light;
    HotkeyChoice hotkey_ = HotkeyChoice::rightControl;
    RecordingMode recordingMode_ = RecordingMode::hold;
    bool onboardingComplete_ = false;
    bool onboardingFinished_ = false;
    bool autoPaste_ = true;
    bool developerToolsVocabularyEnabled_ = false;
    bool betaUpload_ = true;
    bool openAtLogin_ = true;
    MicrophoneSelection microphoneSelection_;
    MicrophoneStartupHistory microphoneStartupHistory_;
    QString deviceID_;
};

} // namespace sayloft
