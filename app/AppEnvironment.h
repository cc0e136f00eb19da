#pragma once
// The composition root: creates every long-lived service once, in order, wires the talk key
// to the dictation controller and keeps the talk-key listener alive. Built once by main and
// passed to whoever needs its services. Main thread only.
#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace sayloft {

class AppSettings;
class AtspiReader;
class AudioSystem;
class Clipboard;
class SpeechEngine;
class CorrectionsDictionary;
class DesktopNotifications;
class PackageUpdates;
class UpdaterModel;
class DictationController;
class FeedbackAttachmentStore;
class FeedbackAudioStore;
class FeedbackMailHandoff;
class FeedbackWavEncoder;
class FlaggedSampleStore;
class SoundPlayer;
class HistoryStore;
class HotkeyListener;
class MicrophonePresence;
class SettingsFile;
class SettingsFileWatcher;
class SupportReport;

class AppEnvironment : public QObject {
    Q_OBJECT
public:
    // What the services read the user's devices through: the talk key, the sound server and
    // the accessibility bus (the focused field's text; it outlives the environment).
    struct Devices {
        std::unique_ptr<HotkeyListener> hotkey;
        AudioSystem& audio;
        AtspiReader& accessibility;
    };

    // Every service over the given settings file, the talk key read from X11, the sound
    // server through PulseAudio and the desktop's accessibility bus.
    explicit AppEnvironment(SettingsFile& defaults);
    AppEnvironment(SettingsFile& defaults, Devices devices);
    ~AppEnvironment() override;
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    SettingsFile& defaults() { return defaults_; }
    AppSettings& settings() { return *settings_; }
    CorrectionsDictionary& dictionary() { return *dictionary_; }
    HistoryStore& history() { return *history_; }
    FlaggedSampleStore& flaggedSamples() { return *flaggedSamples_; }
    FeedbackAudioStore& feedbackAudio() { return *feedback_; }
    FeedbackAttachmentStore& attachments() { return *attachments_; }
    FeedbackMailHandoff& mailHandoff() { return *mailHandoff_; }
    FeedbackWavEncoder& feedbackEncoder() { return *feedbackEncoder_; }
    SoundPlayer& soundPlayer() { return *soundPlayer_; }
    HotkeyListener& hotkey() { return *hotkey_; }
    DictationController& dictation() { return *dictation_; }
    MicrophonePresence& microphones() { return *microphones_; }
    FeedbackAudioStore& feedback() { return *feedback_; }
    SupportReport& supportReport() { return *supportReport_; }
    UpdaterModel& updater() { return *updater_; }
    DesktopNotifications& notifications() { return *notifications_; }
    // The one clipboard every copy goes through, the paste and its restore included.
    Clipboard& clipboard() { return clipboard_; }
    AtspiReader& accessibility() { return accessibility_; }
    bool listening() const { return listening_; }

    // Windows live in the UI layer; it installs how to open the first-run setup.
    std::function<void()> showOnboardingWindow;
    // The single-instance guard installs how to give up its lock before a relaunch.
    std::function<void()> releaseInstanceLock;

    void startListening();
    void registerTalkKeyListener();
    QCoro::Task<bool> verifyTalkKeyListenerLive();
    void armWatchdog(int seconds, std::function<void()> onRevoked);
    void pauseHotkey();
    void resumeHotkey();
    void prepareForRelaunch();
    void completeOnboarding();
    // The talk key changed: the listener stops and starts again for the new key.
    void talkKeyChanged();
    // Empties the recent dictations and drops the kept recording of the last one.
    void clearRecentDictations();

    // The talk key is live: a key source exists and its connection is up.
    bool talkKeyLive() const;

signals:
    void listeningChanged();

private:
    void setListening(bool value);
    void stopArmWatchdog();
    void followSettingsFile();
    void updateRecognizerVocabulary();
    QCoro::Task<void> armWatchdogLoop(int seconds, std::function<void()> onRevoked, std::shared_ptr<bool> cancelled);

    SettingsFile& defaults_;
    Clipboard& clipboard_;
    AtspiReader& accessibility_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<CorrectionsDictionary> dictionary_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<PackageUpdates> packages_;
    std::unique_ptr<DesktopNotifications> notifications_;
    std::unique_ptr<UpdaterModel> updater_;
    std::unique_ptr<FlaggedSampleStore> flaggedSamples_;
    std::unique_ptr<FeedbackAttachmentStore> attachments_;
    std::unique_ptr<FeedbackMailHandoff> mailHandoff_;
    std::unique_ptr<FeedbackWavEncoder> feedbackEncoder_;
    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<HotkeyListener> hotkey_;
    std::unique_ptr<SpeechEngine> engine_;
    std::unique_ptr<FeedbackAudioStore> feedback_;
    // Before the controller, which asks it at every key-down.
    std::unique_ptr<MicrophonePresence> microphones_;
    std::unique_ptr<DictationController> dictation_;
    std::unique_ptr<SupportReport> supportReport_;
    std::unique_ptr<SettingsFileWatcher> settingsWatcher_;
    bool listening_ = false;
    int64_t registrationGeneration_ = 0;
    std::shared_ptr<bool> armWatchdogCancelled_; // the running watchdog's cancel flag
    bool didPrewarm_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
