#pragma once
// The General tab of the settings window: Startup, Cleanup, Vocabulary, Microphone, Talk key,
// Pasting, Setup and About. Every control writes straight into the settings, which save each
// value at once, and follows the settings when they change elsewhere (the tray window,
// another process editing the settings file). Main thread only.
#include "ui/settings/SettingsHooks.h"

#include "services/common/MicrophoneSelection.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace sayloft {

class AppSettings;

class SettingsGeneralTab : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralTab(AppSettings& settings, SettingsHooks hooks, QWidget* parent = nullptr);

    // The microphones the sound server lists now, and its default one.
    void setMicrophones(std::vector<MicrophoneInput> inputs, std::optional<QString> systemMicrophoneID);
    // Reads the permissions again (they are not polled).
    void refreshPermissions();

    QCheckBox* openAtLoginToggle() const { return openAtLogin_; }
    QComboBox* cleanupPicker() const { return cleanup_; }
    QCheckBox* vocabularyToggle() const { return vocabulary_; }
    QComboBox* microphonePicker() const { return microphone_; }
    QLabel* microphoneStatus() const { return microphoneStatus_; }
    QLabel* microphoneCaption() const { return microphoneCaption_; }
    QComboBox* modePicker() const { return mode_; }
    QLabel* toggleCaption() const { return toggleCaption_; }
    QLabel* hotkeyTitle() const { return hotkeyTitle_; }
    QComboBox* hotkeyPicker() const { return hotkey_; }
    QLabel* fnCaption() const { return fnCaption_; }
    QCheckBox* autoPasteToggle() const { return autoPaste_; }
    QWidget* autoPasteWarning() const { return pasteWarning_; }
    QLabel* autoPasteCaption() const { return pasteCaption_; }
    QPushButton* runSetupButton() const { return runSetup_; }
    QPushButton* clearRecentButton() const { return clearRecent_; }

private:
    void showCleanup();
    void showMicrophones();
    void showTalkKey();
    void showPasting();

    AppSettings& settings_;
    SettingsHooks hooks_;
    std::vector<MicrophoneInput> inputs_;
    std::optional<QString> systemMicrophoneID_;

    QCheckBox* openAtLogin_ = nullptr;
    QComboBox* cleanup_ = nullptr;
    QCheckBox* vocabulary_ = nullptr;
    QComboBox* microphone_ = nullptr;
    QLabel* microphoneStatus_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* toggleCaption_ = nullptr;
    QLabel* hotkeyTitle_ = nullptr;
    QComboBox* hotkey_ = nullptr;
    QLabel* fnCaption_ = nullptr;
    QLabel* microphoneCaption_ = nullptr;
    QCheckBox* autoPaste_ = nullptr;
    QWidget* pasteWarning_ = nullptr;
    QLabel* pasteCaption_ = nullptr;
    QPushButton* runSetup_ = nullptr;
    QPushButton* clearRecent_ = nullptr;
};

} // namespace sayloft
