#pragma once
// The settings window, "Sayloft Settings": a fixed 560 × 600 window of tabs, General, My Words,
// Speed, Accuracy (pre-release builds, once the accuracy card is given) and Privacy. Created
// once by the composition root and kept for the life of the process, so closing it loses
// nothing; each present() brings the same window forward. While it exists it reads the
// microphones again when it is shown or activated and when the sound server's list changes.
// Main thread only.
#include "ui/settings/SettingsHooks.h"

#include "services/common/MicrophoneSelection.h"

#include <QWidget>

#include <optional>
#include <vector>

class QTabWidget;

namespace sayloft {

class AppSettings;
class AudioSystem;
class CorrectionsDictionary;
class HistoryStore;
class MyWordsView;
class SettingsGeneralTab;
class SettingsPrivacyTab;
class SettingsSpeedTab;
class SupportReport;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 600;

    SettingsWindow(AppSettings& settings, HistoryStore& history, CorrectionsDictionary& dictionary,
        AudioSystem& audio, SupportReport& report, SettingsHooks hooks, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window, raised and activated.
    void present();
    // The accuracy lab's card, shown as the fourth tab in pre-release builds only (the window
    // takes ownership; a second card replaces the first).
    void setAccuracyCard(QWidget* card);

    QTabWidget* tabs() const { return tabs_; }
    SettingsGeneralTab& general() { return *general_; }
    MyWordsView& myWords() { return *myWords_; }
    SettingsSpeedTab& speed() { return *speed_; }
    SettingsPrivacyTab& privacy() { return *privacy_; }
    const std::vector<MicrophoneInput>& microphoneInputs() const { return microphoneInputs_; }
    const std::optional<QString>& systemMicrophoneID() const { return systemMicrophoneID_; }

    // Reads the microphones (and the permissions shown by the General tab) again.
    void refresh();
    void refreshMicrophones();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTabIcons();

    AudioSystem& audio_;
    QTabWidget* tabs_ = nullptr;
    SettingsGeneralTab* general_ = nullptr;
    MyWordsView* myWords_ = nullptr;
    SettingsSpeedTab* speed_ = nullptr;
    SettingsPrivacyTab* privacy_ = nullptr;
    QWidget* accuracyCard_ = nullptr;
    std::vector<MicrophoneInput> microphoneInputs_;
    std::optional<QString> systemMicrophoneID_;
};

} // namespace sayloft
