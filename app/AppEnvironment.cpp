/*
 * Builds the application's services in dependency order and runs the talk-key listener over their
 * lifetime. Key events pass from the listener through a TalkKeyRouter to the dictation controller,
 * while changes to settings or words refresh the recogniser's vocabulary. The listener is
 * restarted by startListening(), by registerTalkKeyListener() or by a timed watchdog loop, which
 * share hotkey_ and cancel one another through a flag and a generation count. Callbacks that may
 * outlive this object hold a weak reference to alive_ and test it before touching a service.
 */
#include "app/AppEnvironment.h"

#include "app/DictationVocabulary.h"
#include "app/InstalledPackage.h"
#include "app/PipelineServices.h"
#include "platform/atspi/AtspiReader.h"
#include "app/SelfRelaunch.h"
#include "audio/AudioRecorder.h"
#include "audio/MicrophonePresence.h"
#include "audio/SpeechEngine.h"
#include "feedback/FeedbackAttachmentStore.h"
#include "feedback/FeedbackAudioStore.h"
#include "feedback/FeedbackMailHandoff.h"
#include "feedback/FeedbackWavEncoder.h"
#include "feedback/FlaggedSampleStore.h"
#include "pipeline/DictationController.h"
#include "pipeline/HotkeyListener.h"
#include "pipeline/TalkKeyRouter.h"
#include "platform/base/Async.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/packagekit/PackageKitUpdates.h"
#include "platform/logind/SystemWakeMonitor.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"
#include "app/SharedRecognizer.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/settings/LaunchKeys.h"
#include "services/common/LoginItem.h"
#include "services/settings/SettingsFileWatcher.h"
#include "services/settings/SettingsResetNotice.h"
#include "services/support/SupportDiagnostics.h"
#include "services/support/SupportReport.h"
#include "services/updates/UpdaterModel.h"

#include <unistd.h>

namespace sayloft {

AppEnvironment::AppEnvironment(SettingsFile& defaults)
    : AppEnvironment(defaults,
          { PipelineServices::makeHotkeyListener(), AudioSystem::shared(), PipelineServices::accessibilityReader() })
{
}

// Services are made in the order the header declares them, because later ones take references or
// raw pointers to earlier ones. Destruction runs in reverse, so a new service must be declared
// after whatever it uses.
AppEnvironment::AppEnvironment(SettingsFile& defaults, Devices devices)
    : defaults_(defaults)
    // Made now, not at the first paste: it takes in what our own windows copy from the start.
    , clipboard_(PipelineServices::clipboardRestorer().clipboard())
    , accessibility_(devices.accessibility)
{
    settings_ = std::make_unique<AppSettings>(defaults_, [](bool wantOn) { LoginItem::applyLoginItem(wantOn); });
    dictionary_ = std::make_unique<CorrectionsDictionary>(defaults_);
    history_ = std::make_unique<HistoryStore>(defaults_);
    packages_ = std::make_unique<PackageKitUpdates>();
    notifications_ = std::make_unique<FreedesktopNotifications>();
    // The updater works through the package and notification services made just above, so it must
    // follow them here and in the header.
    updater_ = std::make_unique<UpdaterModel>(defaults_, *packages_, *notifications_, UpdaterModel::Config {
        .packageName = InstalledPackage::packageName,
        .runningFromPackage = InstalledPackage::runningFromPackage(),
        .noteFolder = xdg::applicationSupport(),
        .relaunch = [this] { return SelfRelaunch::relaunchAfterUpdate(*this, InstalledPackage::executable()); },
    });
    flaggedSamples_ = std::make_unique<FlaggedSampleStore>(defaults_);
    attachments_ = std::make_unique<FeedbackAttachmentStore>(FeedbackAttachmentStore::defaultRoot(), [] { return clock().now(); }, 3600);
    // Leases left by an earlier run go now; a folder that fails the checks is left alone.
    static_cast<void>(attachments_->sweepExpired());
    mailHandoff_ = std::make_unique<FeedbackMailHandoff>();
    feedbackEncoder_ = std::make_unique<FeedbackWavEncoder>();
    soundPlayer_ = std::make_unique<PulseSoundPlayer>();
    // Must be in place before the callbacks below are set on it and before startListening() can
    // run.
    hotkey_ = std::move(devices.hotkey);
    // The recogniser hears the words the formatter acts on and the user's own before its first
    // decoder is made; a change of My Words or of the packs in use reaches the next decoder.
    updateRecognizerVocabulary();
    connect(dictionary_.get(), &CorrectionsDictionary::entriesChanged, this, &AppEnvironment::updateRecognizerVocabulary);
    connect(settings_.get(), &AppSettings::cleanupLevelChanged, this, &AppEnvironment::updateRecognizerVocabulary);
    connect(settings_.get(), &AppSettings::developerToolsVocabularyEnabledChanged, this, &AppEnvironment::updateRecognizerVocabulary);
    engine_ = std::make_unique<SpeechEngine>(sharedRecognizer());
    feedback_ = std::make_unique<FeedbackAudioStore>();
    // Followed through the sound server's events: the tray says when the microphone is missing
    // or muted, and a key-down on a muted one is answered at once.
    microphones_ = std::make_unique<MicrophonePresence>(devices.audio, [settings = settings_.get()] {
        return settings->microphoneSelection();
    });
    connect(settings_.get(), &AppSettings::microphoneSelectionChanged, microphones_.get(), &MicrophonePresence::refresh);
    // The microphone "permission" on Linux is a real input on an answering sound server: the
    // presence followed through the server's events (granted until its first reading answers).
    permissions::setMicrophoneCheck([presence = microphones_.get()] { return !presence->missing(); });
    dictation_ = std::make_unique<DictationController>(PipelineServices::dictationServices({
        .recorder = std::make_unique<AudioRecorder>(devices.audio, SystemWakeMonitor::shared()),
        .stt = *engine_,
        .settings = *settings_,
        .dictionary = *dictionary_,
        .history = *history_,
        .feedback = *feedback_,
        .defaults = defaults_,
        .microphones = *microphones_,
        .accessibility = accessibility_,
    }));
    dictation_->prewarmCorrections();
    // Connected now, on its own thread, so that the first dictation finds the bus and the focus.
    accessibility_.connectInBackground();

    // alive_ is the last member declared, so it is destroyed first. From then on these weak
    // references are expired and the callbacks do nothing, while hotkey_ and dictation_ are still
    // being taken down.
    std::weak_ptr<bool> alive = alive_;
    dictation_->isTalkKeyDown = [this, alive] { return !alive.expired() && hotkey_->keyDown(); };
    // Both callbacks share ownership of one router, so a key-up reaches the same object as the
    // key-down before it.
    auto router = std::make_shared<TalkKeyRouter>(*settings_, *dictation_);
    hotkey_->onStart = [router, alive] {
        if (!alive.expired())
            router->keyDown();
    };
    hotkey_->onStop = [router, alive] {
        if (!alive.expired())
            router->keyUp();
    };
    // Before setup has got this far the key stays unread; the launch sequence or armWatchdog()
    // starts it later.
    if (settings_->onboardingComplete())
        startListening();

    supportReport_ = std::make_unique<SupportReport>(SupportDiagnostics::shared(), this);
    // Edits of the settings file by another process take effect while we run.
    settingsWatcher_ = std::make_unique<SettingsFileWatcher>(defaults_.filePath(), [this] { followSettingsFile(); });
}

// Rebuilds the whole list at each change, so a deleted word or a pack switched off is absent from
// what the recogniser is given. With the level at none only the user's own entries go in;
// otherwise the shared pack is added, and the developer pack too when it is enabled.
void AppEnvironment::updateRecognizerVocabulary()
{
    // Only the right-hand side of an entry is collected: the recogniser should hear the correct
    // form, not the mistake it replaces.
    std::vector<QString> writtenForms;
    for (const auto& entry : dictionary_->entries())
        writtenForms.push_back(entry.right);
    // The packs apply whenever the level is not Off, the developer pack only when chosen.
    const bool packs = settings_->cleanupLevel() != CleanupLevel::none;
    const auto addPack = [&](const std::vector<Corrections::Phrase>& pack) {
        for (const auto& phrase : pack)
            writtenForms.push_back(QString::fromStdU16String(phrase.right));
    };
    if (packs)
        addPack(CorrectionsDictionary::sharedPack());
    if (packs && settings_->developerToolsVocabularyEnabled())
        addPack(CorrectionsDictionary::developerPack());
    sharedRecognizer()->setVocabulary(DictationVocabulary::phrases(writtenForms));
}

// Runs when the watcher reports a change to the settings file. The unreadable case is handled
// first, so that reload() then reads a file that has been written back.
void AppEnvironment::followSettingsFile()
{
    // Written over with something unreadable: what we hold goes back, so nothing is lost.
    if (const auto keptAt = defaults_.restoreIfUnreadable()) {
        applog::error("settings file unreadable while running: written back from the values held, the unreadable copy kept at "
            + keptAt->toStdString());
        DesktopNotification notice;
        notice.title = SettingsResetNotice::restoredSummary();
        notice.body = SettingsResetNotice::restoredBody(*keptAt);
        notifications_->post(notice, [](std::optional<uint32_t>, std::optional<NotificationError> error) {
            if (error)
                applog::error("settings restored notice not shown: " + error->description.toStdString());
        });
    }
    // Returns the names of the settings that differ. An empty list ends the work here, without a
    // log line or a listener restart.
    const QStringList changed = settings_->reload();
    if (changed.isEmpty())
        return;
    applog::info("settings changed outside the app: " + changed.join(QStringLiteral(", ")).toStdString());
    // While listening is off, a new key needs no action: startListening() and
    // registerTalkKeyListener() both read the key from the settings when they run.
    if (changed.contains(QStringLiteral("hotkey")) && listening_)
        talkKeyChanged();
}

void AppEnvironment::talkKeyChanged()
{
    hotkey_->stop();
    // Makes the restart visible: without this step a successful start would set true over true and
    // listeningChanged would not be emitted.
    setListening(false);
    startListening();
}

void AppEnvironment::clearRecentDictations()
{
    history_->clear();
    feedback_->clear();
}

AppEnvironment::~AppEnvironment()
{
    *alive_ = false;
    // The check installed by the constructor holds a raw pointer to microphones_. It is removed
    // here, before the members are destroyed, so a later permission query cannot reach a dead
    // object.
    permissions::setMicrophoneCheck({});
}

// Emits only on a real change, and after the value is stored, so a slot that reads listening()
// sees the new state.
void AppEnvironment::setListening(bool value)
{
    if (value == listening_)
        return;
    listening_ = value;
    emit listeningChanged();
}

// Asks the listener for its state now, whereas listening_ holds what start() returned the last
// time startListening() ran, or false after a pause.
bool AppEnvironment::talkKeyLive() const
{
    return hotkey_->isLive();
}

// Can be called repeatedly: it stops the listener, takes the current key from the settings and
// starts again, so each call is a full restart. The result of start() becomes listening_, and a
// failure is not retried here; armWatchdogLoop() does that by calling again.
void AppEnvironment::startListening()
{
    hotkey_->stop();
    hotkey_->hotkey = settings_->hotkey();
    setListening(hotkey_->start());
    applog::info("startListening hotkey=" + std::string(rawValue(settings_->hotkey())) + " talkKeyListening="
        + applog::boolText(permissions::listen()) + " tapCreated=" + applog::boolText(listening_));
    if (!didPrewarm_) {
        didPrewarm_ = true;
        // Queued rather than called, because the constructor itself may be the caller: the warm-up
        // then waits for the event loop. The flag is set first, so later restarts do not queue
        // another.
        QMetaObject::invokeMethod(this, [this] { dictation_->prewarm(); }, Qt::QueuedConnection);
    }
}

// Only raises the flag; the loop reads it at the top of a pass. The loop holds its own share of
// the flag, so letting go of ours here does not pull it away.
void AppEnvironment::stopArmWatchdog()
{
    if (armWatchdogCancelled_)
        *armWatchdogCancelled_ = true;
    armWatchdogCancelled_.reset();
}

void AppEnvironment::registerTalkKeyListener()
{
    // A watchdog left running would restart the listener in the middle of this registration's
    // check.
    stopArmWatchdog();
    // Marks any verifyTalkKeyListenerLive() still waiting as out of date.
    ++registrationGeneration_;
    hotkey_->stop();
    hotkey_->hotkey = settings_->hotkey();
    const bool created = hotkey_->start();
    applog::info(std::string("registerTalkKeyListener tapCreated=") + applog::boolText(created) + " armed="
        + applog::boolText(talkKeyLive()) + " talkKeyListening=" + applog::boolText(permissions::listen())
        + " pid=" + std::to_string(::getpid()));
}

// Registers the listener, gives it a second to connect, then reports whether it is live. If the
// generation is 4 after registering and another registration makes it 5 during the wait, this call
// returns false without judging the newer listener.
QCoro::Task<bool> AppEnvironment::verifyTalkKeyListenerLive()
{
    registerTalkKeyListener();
    const int64_t generation = registrationGeneration_;
    co_await sleepFor(1.0);
    if (registrationGeneration_ != generation) {
        applog::info("verifyTalkKeyListenerLive superseded gen=" + std::to_string(generation)
            + " now=" + std::to_string(registrationGeneration_));
        co_return false;
    }
    const bool live = talkKeyLive();
    applog::info(std::string("verifyTalkKeyListenerLive armed=") + applog::boolText(live)
        + " preflight=" + applog::boolText(permissions::listen()));
    // Only a live result is recorded, so a failed check leaves the stored confirmation as it was.
    if (live)
        LaunchKeys::confirmTalkKeyListening(defaults_);
    co_return live;
}

// Starts a fresh retry loop and cancels the previous one. Each run gets its own flag, so
// cancelling the old loop cannot stop the new one. The first pass is queued, so the caller returns
// before the listener is touched.
void AppEnvironment::armWatchdog(int seconds, std::function<void()> onRevoked)
{
    if (!settings_->onboardingComplete())
        settings_->setOnboardingComplete(true);
    if (armWatchdogCancelled_)
        *armWatchdogCancelled_ = true; // the old loop ends at its next pass
    armWatchdogCancelled_ = std::make_shared<bool>(false);
    auto cancelled = armWatchdogCancelled_;
    QMetaObject::invokeMethod(this, [this, seconds, onRevoked = std::move(onRevoked), cancelled]() mutable {
        armWatchdogLoop(seconds, std::move(onRevoked), cancelled);
    }, Qt::QueuedConnection);
}

// Each pass restarts the listener, waits a second, tests it, and waits another second. With 45
// seconds, elapsed takes the values 0, 2, ... 44, so there are at most 23 passes, about 46
// seconds, before onRevoked is called.
QCoro::Task<void> AppEnvironment::armWatchdogLoop(int seconds, std::function<void()> onRevoked, std::shared_ptr<bool> cancelled)
{
    int elapsed = 0;
    while (elapsed < seconds) {
        if (*cancelled)
            co_return;
        // A restart stops the listener, which would interrupt a dictation in progress, so a pass
        // leaves it alone while the key is held.
        if (!hotkey_->keyDown())
            startListening();
        co_await sleepFor(1.0);
        if (talkKeyLive()) {
            LaunchKeys::confirmTalkKeyListening(defaults_);
            applog::info("armWatchdog: talk key live after ~" + std::to_string(elapsed) + "s");
            // The key works but setup has steps left, so its window opens again. The hook is
            // tested because calling an empty std::function throws.
            if (!settings_->onboardingFinished() && showOnboardingWindow)
                showOnboardingWindow();
            co_return;
        }
        co_await sleepFor(1.0);
        elapsed += 2;
    }
    applog::info("armWatchdog: never armed in " + std::to_string(seconds) + "s \u2014 treating as revoked");
    if (onRevoked)
        onRevoked();
}

void AppEnvironment::pauseHotkey()
{
    // Has to come with the stop: the next pass of a running watchdog would call startListening()
    // and undo the pause.
    stopArmWatchdog();
    hotkey_->stop();
    setListening(false);
    applog::info("hotkey paused");
}

// Goes through the watchdog instead of a single startListening(), so a start that fails at first
// is tried again. Listening therefore returns a little after this call, and the setup window opens
// if the key never comes up.
void AppEnvironment::resumeHotkey()
{
    if (!settings_->onboardingComplete())
        return;
    std::weak_ptr<bool> alive = alive_;
    armWatchdog(45, [this, alive] {
        if (!alive.expired() && showOnboardingWindow)
            showOnboardingWindow();
    });
    applog::info("hotkey resumed");
}

// Lets go of the talk key and the instance lock while this process still runs; with the lock still
// held, the new copy would be turned away as a second instance.
void AppEnvironment::prepareForRelaunch()
{
    hotkey_->stop();
    setListening(false);
    if (releaseInstanceLock)
        releaseInstanceLock();
}

void AppEnvironment::completeOnboarding()
{
    if (!settings_->onboardingFinished())
        settings_->setOnboardingFinished(true);
    // The autostart entry never needs the user's approval on Linux: no login-item alert.
}

} // namespace sayloft
