// The settings window over real settings, history and support log in a temporary home, with a
// fake sound server: its tabs, the controls' side effects, values changed elsewhere, microphones
// coming and going, the Speed figures and the support report's failure road.
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportReport.h"
#include "ui/settings/SettingsGeneralTab.h"
#include "ui/settings/SettingsPrivacyTab.h"
#include "ui/settings/SettingsSpeedTab.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SettingsWindow.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sayloft {
namespace {

using testing::FakeAudioSystem;
using testing::processEventsUntil;

// Drives a settings window through its widgets and checks what reaches the settings file, the
// hooks and the labels. Changes also travel the other way: a reload of the file, a signal from the
// fake audio system or a new history entry must update the open controls without further calls.
// The fixture owns all the objects the window works on and builds the window at the first call of
// window(), so what a test sets before that call is what the window starts from. Time and
// permissions are faked, which lets the export test reach its timeout without waiting.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Finds the entry by its visible text, so the tests do not depend on positions. A missing text
// gives index -1 and fails here, but the assertion leaves only this helper and the calling test
// goes on.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // Setting the index in code does not send activated, the signal Qt keeps for the user's own
    // choice, so it is sent by hand afterwards.
    box->setCurrentIndex(index);
    emit box->activated(index); // what a user's choice sends
}

// Builds a history entry with a new id each time. The speech seconds feed the words-per-minute
// figure and the processing seconds feed the latency text.
HistoryStore::Item item(const QString& text, double speech, double processing)
{
    HistoryStore::Item i;
    i.id = QUuid::createUuid();
    i.text = text;
    i.date = testing::FakeClock().now();
    i.speechSeconds = speech;
    i.processingSeconds = processing;
    return i;
}

// Member order matters here: members are built from top to bottom and destroyed from bottom to
// top, and later ones hold references to earlier ones.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
    {
        // Both microphones are present and the built-in one is the system default, so a test that
        // says nothing about audio starts from this pair.
        audio.list.sources = { FakeAudioSystem::builtInMic(), FakeAudioSystem::usbMic() };
        audio.list.defaultName = FakeAudioSystem::builtInMic().name;
        // The hooks only count. Nothing is really restarted or cleared, so a test that needs the
        // effect has to produce it itself.
        hooks.talkKeyChanged = [this] { ++talkKeyRestarts; };
        hooks.clearRecentDictations = [this] { ++clears; };
        hooks.postGranted = [] { return true; };
        hooks.accessibilityGranted = [] { return true; };
    }
    // Creates the window once and returns the same one afterwards. A stored setting that should be
    // there from the start must be written before the first call, including calls made through
    // tabTitles().
    SettingsWindow& window()
    {
        if (!window_)
            window_ = std::make_unique<SettingsWindow>(settings, history, dictionary, audio, report, hooks);
        return *window_;
    }
    QStringList tabTitles()
    {
        QStringList titles;
        for (int i = 0; i < window().tabs()->count(); ++i)
            titles << window().tabs()->tabText(i);
        return titles;
    }

    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    AppSettings settings { defaults, {} };
    HistoryStore history { defaults };
    CorrectionsDictionary dictionary { defaults };
    FakeAudioSystem audio;
    // Declared after audio so that the override ends before the object it refers to is destroyed.
    ScopedAudioSystemOverride audioOverride { audio };
    SupportDiagnostics log { (home.dataHome() + "/log").toStdString() };
    QObject context;
    SupportReport report { log, &context };
    SettingsHooks hooks;
    int talkKeyRestarts = 0;
    int clears = 0;
    // Last on purpose: the window goes first at teardown, while the settings, history and audio it
    // was given are still alive.
    std::unique_ptr<SettingsWindow> window_;
};

TEST_F(SettingsWindowTest, TabsInOrderAndTheAccuracyCardFourthInPrereleaseBuilds)
{
    EXPECT_EQ(window().windowTitle(), "Sayloft Settings");
    EXPECT_EQ(window().size(), QSize(560, 600));
    EXPECT_EQ(tabTitles(), (QStringList { "General", "My Words", "Speed", "Privacy" }));
    // Created without a parent; as a page of the tab widget it becomes the window's child and is
    // deleted with it.
    auto* card = new QLabel("card");
    window().setAccuracyCard(card);
    // This build's version is 0.x, a pre-release.
    EXPECT_EQ(tabTitles(), (QStringList { "General", "My Words", "Speed", "Accuracy", "Privacy" }));
    EXPECT_EQ(window().tabs()->widget(3), card);
    EXPECT_EQ(window().tabs()->currentIndex(), 0);
}

TEST_F(SettingsWindowTest, TheKeyPickerRestartsTheListenerOncePerChangeAndTheModeDoesNot)
{
    // Set before the window exists, so choosing Right Alt later is a real change whatever the
    // default key is.
    settings.setHotkey(HotkeyChoice::rightControl);
    SettingsGeneralTab& general = window().general();
    EXPECT_EQ(general.hotkeyTitle()->text(), "Hold this key to talk");
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for every
    // label here, because this test never shows the window.
    EXPECT_TRUE(general.toggleCaption()->isHidden());

    choose(general.modePicker(), SettingsTexts::tapToStartStop);
    EXPECT_EQ(settings.recordingMode(), RecordingMode::toggle);
    EXPECT_EQ(general.hotkeyTitle()->text(), "Tap this key to start and stop");
    EXPECT_FALSE(general.toggleCaption()->isHidden());
    EXPECT_EQ(talkKeyRestarts, 0);

    choose(general.hotkeyPicker(), "Right Alt key");
    EXPECT_EQ(settings.hotkey(), HotkeyChoice::rightAlt);
    // The file holds the key's stored name, which differs from the text in the picker. Changing it
    // would lose the choice in existing files.
    EXPECT_EQ(defaults.stringValue("hotkey"), "rightOption");
    EXPECT_EQ(talkKeyRestarts, 1);
    // The helper sends activated even when the index stays the same, so the handler has to compare
    // with the current key itself.
    choose(general.hotkeyPicker(), "Right Alt key"); // the same key again: nothing to restart
    EXPECT_EQ(talkKeyRestarts, 1);
    EXPECT_EQ(itemsOf(general.hotkeyPicker()).size(), 3) << "Fn is not offered";
    EXPECT_TRUE(general.fnCaption()->isHidden()) << "no note about a key the page does not offer";
}

TEST_F(SettingsWindowTest, ControlsWriteTheFileAndFollowChangesMadeElsewhere)
{
    window().show(); // reads the microphones
    SettingsGeneralTab& general = window().general();
    choose(general.cleanupPicker(), SettingsTexts::levelOff);
    EXPECT_EQ(defaults.stringValue("cleanupLevel"), "none");
    EXPECT_EQ(general.cleanupPicker()->toolTip(), "Off: your words as the recognizer writes them, with capitals and periods \u2014 no cleanup.");
    general.openAtLoginToggle()->click();
    EXPECT_EQ(defaults.boolValue("openAtLogin"), false);
    general.autoPasteToggle()->click();
    EXPECT_EQ(defaults.boolValue("autoPaste"), false);
    EXPECT_EQ(general.autoPasteCaption()->text(), SettingsTexts::copiedCaption);

    // Another process edits the file; the settings re-read it (the watcher's job in the app).
    SettingsFile other(defaults.filePath());
    other.setString("cleanupLevel", "format");
    other.setString("hotkey", "fn");
    other.setBool("openAtLogin", true);
    // A chosen device is stored as the prefix device: followed by the sound server's name for it,
    // while the picker shows its readable description.
    other.setString("dictationMicrophoneSelection", "device:" + QString::fromStdString(FakeAudioSystem::usbMic().name));
    // This one call has to bring all the controls below up to date; nothing else tells the window
    // that the file changed.
    settings.reload();
    EXPECT_EQ(general.cleanupPicker()->currentText(), SettingsTexts::levelFormat);
    EXPECT_EQ(general.hotkeyPicker()->currentText(), SettingsTexts::fnUnavailable);
    EXPECT_FALSE(general.fnCaption()->isHidden()) << "the stored Fn is offered, with why it cannot work";
    EXPECT_TRUE(general.openAtLoginToggle()->isChecked());
    EXPECT_EQ(general.microphonePicker()->currentText(), "Yeti Stereo Microphone");
}

TEST_F(SettingsWindowTest, UnpluggingTheChosenMicrophoneWhileOpenShowsItDisconnected)
{
    settings.setMicrophoneSelection(MicrophoneSelection::device(QString::fromStdString(FakeAudioSystem::usbMic().name)));
    window().show();
    SettingsGeneralTab& general = window().general();
    EXPECT_EQ(itemsOf(general.microphonePicker()), (QStringList { "Built-in microphone (recommended)", "System default microphone",
                                                       "Built-in Audio Analog Stereo", "Yeti Stereo Microphone" }));
    // Unplugged while the user has the picker's list open.
    general.microphonePicker()->showPopup();
    // Changing the list alone tells nobody; the signal on the next line makes the window read it
    // again.
    audio.list.sources = { FakeAudioSystem::builtInMic() };
    emit audio.sourcesChanged();
    EXPECT_EQ(general.microphonePicker()->currentText(), "Selected microphone (disconnected)");
    // Still four entries: the built-in choice, the system default, the one device left, and the
    // disconnected entry in place of the USB microphone.
    EXPECT_EQ(general.microphonePicker()->count(), 4);
    general.microphonePicker()->hidePopup();
    EXPECT_EQ(general.microphoneStatus()->text(), SettingsTexts::reconnectMicrophone);
    EXPECT_EQ(settings.microphoneSelection().kind(), MicrophoneSelection::Kind::device) << "the choice is kept";

    audio.list.sources = { FakeAudioSystem::builtInMic(), FakeAudioSystem::usbMic() };
    emit audio.sourcesChanged();
    EXPECT_EQ(itemsOf(general.microphonePicker()).size(), 4);
    EXPECT_EQ(general.microphoneStatus()->text(), SettingsTexts::startupTimesExplained);

    // No microphone at all: the window still works.
    audio.list = {};
    // The empty list has neither sources nor a default name, so the system microphone must come
    // back as no value.
    emit audio.sourcesChanged();
    EXPECT_TRUE(window().microphoneInputs().empty());
    EXPECT_FALSE(window().systemMicrophoneID());
}

TEST_F(SettingsWindowTest, SpeedFiguresFollowTheHistoryAndTheRowSwitchesToMilliseconds)
{
    SettingsSpeedTab& speed = window().speed();
    EXPECT_FALSE(speed.emptyLabel()->isHidden());
    EXPECT_TRUE(speed.countLabel()->isHidden());

    // 10 words in 5 s of speech: 120 WPM, three times the benchmark.
    history.add(item("one two three four five six seven eight nine ten", 5.0, 0.4567));
    EXPECT_TRUE(speed.emptyLabel()->isHidden());
    EXPECT_EQ(speed.countLabel()->text(), "1 dictation");
    EXPECT_EQ(speed.wordsPerMinuteLabel()->text(), "120");
    EXPECT_EQ(speed.timesFasterLabel()->text(), QString::fromUtf8("3.0\u00D7 as fast"));
    EXPECT_EQ(speed.benchmarkLabel()->text(), "Average typing benchmark: 40 WPM");
    // 0.4567 s lies between a third and a half of a second, which gives this phrase; the exact
    // text after the click rounds the same value to 457 ms.
    EXPECT_EQ(speed.processingTimeButton()->text(), "Pasted in less than half a second");
    EXPECT_EQ(speed.processingTimeButton()->toolTip(), SettingsTexts::showExactTiming);
    speed.processingTimeButton()->click();
    EXPECT_EQ(speed.processingTimeButton()->text(), "Exact average: 457 ms");
    EXPECT_EQ(speed.processingTimeButton()->toolTip(), SettingsTexts::showPlainTiming);
    speed.processingTimeButton()->click();
    EXPECT_TRUE(speed.processingTimeButton()->text().startsWith("Pasted in "));

    history.add(item("again", 1.0, 0.1));
    EXPECT_EQ(speed.countLabel()->text(), "2 dictations");
    // The click reaches only the counting hook, so the history still holds both entries until the
    // test clears it.
    window().general().clearRecentButton()->click();
    EXPECT_EQ(clears, 1);
    history.clear(); // what the hook does in the app
    EXPECT_FALSE(speed.emptyLabel()->isHidden());
}

TEST_F(SettingsWindowTest, AnExportThatTimesOutEndsInTheAlertWithTheButtonEnabledAgain)
{
    SettingsPrivacyTab& privacy = window().privacy();
    QMessageBox* alert = nullptr;
    // The alert and the save dialog are observed through signals, so the test needs no user to
    // answer them.
    QObject::connect(&privacy, &SettingsPrivacyTab::alertOpened, [&](QMessageBox* box) { alert = box; });
    bool dialogOpened = false;
    QObject::connect(&privacy, &SettingsPrivacyTab::saveDialogOpened, [&] { dialogOpened = true; });
    std::atomic<bool> release = false;
    // Occupies the log's queue so that the export cannot finish before its timeout. The flag is
    // atomic because the waiting job reads it on another thread.
    log.queue().post([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_EQ(privacy.reportButton()->text(), SettingsTexts::saveReport);
    privacy.reportButton()->click();
    EXPECT_TRUE(privacy.preparingSupportReport());
    EXPECT_EQ(privacy.reportButton()->text(), SettingsTexts::preparingReport);
    EXPECT_FALSE(privacy.reportButton()->isEnabled());
    privacy.reportButton()->click(); // disabled: no second export
    // Moves the fake time past the export's limit; the events still have to be processed before
    // the alert appears.
    clock.advance(5.0);
    ASSERT_TRUE(processEventsUntil([&] { return alert != nullptr; }));
    EXPECT_EQ(alert->text(), "Couldn't prepare the support report");
    EXPECT_EQ(alert->informativeText(), "Please try again after restarting Sayloft.");
    EXPECT_FALSE(privacy.preparingSupportReport());
    EXPECT_TRUE(privacy.reportButton()->isEnabled());
    EXPECT_EQ(privacy.reportButton()->text(), SettingsTexts::saveReport);
    release = true;
    // Waits for the released job and the late export behind it, and the events processed next
    // deliver a result if there is one. Only then does the check on the dialog mean anything. The
    // job also refers to a local variable here, so it must be done before the test returns.
    log.flush(2.0);
    testing::processEvents();
    EXPECT_FALSE(dialogOpened) << "a report finished after the timeout is not offered";
    alert->close();
}

} // namespace
} // namespace sayloft
