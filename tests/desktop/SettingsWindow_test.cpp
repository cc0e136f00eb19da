// The settings window on the desktop rig. Every tab drawn in light and dark (saved as
// screenshots); then the real environment (X11 talk key, PulseAudio, recogniser) with the window
// driven by real pointer clicks and key presses: the cleanup level, the microphone, the talk key
// (followed by a dictation held on right Alt) and "Open at login" reach the settings file and
// the behaviour; another process's edit of the file shows in the open window; a support report
// is saved as valid JSON and a failed save gives one alert. Last, a main thread blocked on
// purpose is noted by the responsiveness monitor as delayed, then recovered.
#include "app/AppEnvironment.h"
#include "app/SettingsWindowHost.h"
#include "platform/AudioCaptureDevice.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportMainResponse.h"
#include "services/support/SupportReport.h"
#include "ui/settings/SettingsGeneralTab.h"
#include "ui/settings/SettingsPrivacyTab.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SettingsWindow.h"

#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"
#include "desktop/XInput.h"
#include "support/TempHome.h"
#include "TextTarget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <thread>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::centreOf;
using desktoptest::onRig;
using desktoptest::playIntoMicrophone;
using desktoptest::XInput;
using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

// Scrolls the form so that `w` is on screen, as a user would before clicking it.
void reveal(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(w, 20, 20);
            break;
        }
    }
    pumpFor(0.2);
}

// A check box reacts to clicks on its box and label, not on the empty rest of its row.
QPoint boxOf(const QWidget* w)
{
    return w->mapToGlobal(QPoint(8, w->height() / 2));
}

HistoryStore::Item item(const QString& text, double speech, double processing)
{
    HistoryStore::Item i;
    i.id = QUuid::createUuid();
    i.text = text;
    i.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    i.speechSeconds = speech;
    i.processingSeconds = processing;
    return i;
}

QImage grab(const QWidget& window)
{
    pumpFor(0.4);
    const QRect frame = window.frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

// A drawn window has more than a handful of colours.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST(SettingsWindowDesktopTest, EveryTabInLightAndDark)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    HistoryStore history(defaults);
    CorrectionsDictionary dictionary(defaults);
    for (const auto& [text, speech, processing] : { std::tuple { "Remind me to send the invoice to Priya on Friday.", 3.1, 0.42 },
             std::tuple { "The meeting moved to 3 pm, so let's push the review.", 3.6, 0.51 } })
        history.add(item(QString::fromUtf8(text), speech, processing));
    dictionary.add("chat GPT", "ChatGPT");
    dictionary.add("cube control", "kubectl");
    SupportDiagnostics log((home.dataHome() + "/log").toStdString());
    QObject context;
    SupportReport report(log, &context);
    SettingsHooks hooks;
    hooks.postGranted = [] { return false; };
    hooks.accessibilityGranted = [] { return false; }; // shows the auto-paste warning too
    SettingsWindow window(settings, history, dictionary, AudioSystem::shared(), report, hooks);
    window.move(40, 40);
    window.present();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }, 5));
    const QStringList names { "general", "my-words", "speed", "privacy" };
    ASSERT_EQ(window.tabs()->count(), names.size());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette());
        for (int i = 0; i < window.tabs()->count(); ++i) {
            window.tabs()->setCurrentIndex(i);
            const QImage image = grab(window);
            EXPECT_GE(image.width(), SettingsWindow::width);
            EXPECT_GE(image.height(), SettingsWindow::height);
            EXPECT_GT(colourCount(image), 8) << names[i].toStdString();
            const QString file = QStringLiteral("%1/settings-%2-%3.png").arg(artifactsDir("settings"), dark ? "dark" : "light", names[i]);
            EXPECT_TRUE(image.save(file));
        }
    }
    QApplication::setPalette(QPalette());
}

// The whole application's services in this process, as main builds them.
class SettingsAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onRig() || std::getenv("SAYLOFT_RIG_FEED") == nullptr)
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(QFile::exists(goForward));
        ASSERT_TRUE(x.ok());
    }
    // Opens a picker with a click and moves to `text` with the arrow keys, then Return.
    void choose(QComboBox* box, const QString& text)
    {
        const int target = box->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        reveal(box);
        x.click(centreOf(box));
        ASSERT_TRUE(pumpUntil([&] { return box->view()->isVisible(); }, 3));
        for (int i = box->view()->currentIndex().row(); i < target; ++i)
            x.tap(XK_Down);
        for (int i = box->view()->currentIndex().row(); i > target; --i)
            x.tap(XK_Up);
        x.tap(XK_Return);
        pumpFor(0.3);
    }

    testing::TempHome home;
    XInput x { XInput::Pauses { .afterClick = 0.2, .afterTap = 0.15 } };
};

TEST_F(SettingsAppTest, ChangesInTheWindowReachTheFileAndTheBehaviourAndTheReportIsSaved)
{
    const QString path = home.configHome() + "/sayloft/defaults.json";
    {
        SettingsFile seed(path);
        seed.setBool("onboardingComplete", true);
        seed.setBool("onboardingFinished", true);
        seed.setBool("ZNQ.inputMonitoringConfirmed", true);
        seed.setString("hotkey", "rightControl");
        seed.setBool("autoPaste", false);
        seed.setBool("openAtLogin", false);
    }
    // Kept until exit, as main keeps it: work still queued at the end may use its services.
    static AppEnvironment* kept = nullptr;
    kept = new AppEnvironment(SettingsFile::standard());
    AppEnvironment& environment = *kept;
    ASSERT_EQ(SettingsFile::standard().filePath(), path);
    ASSERT_TRUE(pumpUntil([&] { return environment.listening(); }, 10));
    SettingsWindowHost host(environment, [] {});
    host.show();
    SettingsWindow& window = host.window();
    ASSERT_TRUE(pumpUntil([&] { return window.isActiveWindow(); }, 5));
    host.show(); // a second call brings the same window forward
    EXPECT_EQ(&host.window(), &window);
    SettingsGeneralTab& general = window.general();
    SettingsFile stored(path);

    // The cleanup level.
    choose(general.cleanupPicker(), SettingsTexts::levelFormat);
    EXPECT_EQ(stored.stringValue("cleanupLevel"), "format");
    EXPECT_EQ(environment.settings().cleanupLevel(), CleanupLevel::format);

    // The microphone: the rig's virtual source, by its own name.
    const AudioSourceList sources = AudioSystem::shared().sources();
    ASSERT_FALSE(sources.sources.empty());
    const auto& rigSource = sources.sources.front();
    choose(general.microphonePicker(), QString::fromStdString(rigSource.description));
    EXPECT_EQ(stored.stringValue("dictationMicrophoneSelection"), "device:" + QString::fromStdString(rigSource.name));

    // The talk key: right Alt, and the listener starts again for it.
    choose(general.hotkeyPicker(), "Right Alt key");
    EXPECT_EQ(stored.stringValue("hotkey"), "rightOption");
    EXPECT_TRUE(environment.listening());

    // A dictation held on right Alt, through the chosen microphone, at Format.
    const std::size_t before = environment.history().items().size();
    x.key(XK_Alt_R, true);
    const bool fed = playIntoMicrophone(goForward);
    pumpFor(0.3);
    x.key(XK_Alt_R, false);
    ASSERT_TRUE(fed);
    ASSERT_TRUE(pumpUntil([&] { return environment.history().items().size() > before; }, 30));
    const HistoryStore::Item& latest = environment.history().items().front();
    EXPECT_TRUE(latest.text.contains("forward", Qt::CaseInsensitive)) << latest.text.toStdString();
    EXPECT_EQ(latest.cleanup, "format");

    // Right Ctrl, the old key, no longer dictates.
    const std::size_t afterAlt = environment.history().items().size();
    x.key(XK_Control_R, true);
    playIntoMicrophone(goForward);
    x.key(XK_Control_R, false);
    pumpFor(3.0);
    EXPECT_EQ(environment.history().items().size(), afterAlt);

    // Open at login writes, then removes, the autostart entry.
    const QString autostart = home.configHome() + "/autostart/sayloft.desktop";
    EXPECT_FALSE(QFile::exists(autostart));
    reveal(general.openAtLoginToggle());
    x.click(boxOf(general.openAtLoginToggle()));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(autostart); }, 3));
    EXPECT_EQ(stored.boolValue("openAtLogin"), true);
    x.click(boxOf(general.openAtLoginToggle()));
    ASSERT_TRUE(pumpUntil([&] { return !QFile::exists(autostart); }, 3));
    EXPECT_EQ(stored.boolValue("openAtLogin"), false);

    // Another process rewrites the file (a rename, as every writer does): the open window follows.
    const QString script = QStringLiteral(
        "import json, os, sys\n"
        "p = sys.argv[1]\n"
        "d = json.load(open(p))\n"
        "d['cleanupLevel'] = 'none'\n"
        "d['hotkey'] = 'rightCommand'\n"
        "open(p + '.edit', 'w').write(json.dumps(d))\n"
        "os.rename(p + '.edit', p)\n");
    ASSERT_EQ(QProcess::execute("python3", { "-c", script, path }), 0);
    ASSERT_TRUE(pumpUntil([&] { return general.cleanupPicker()->currentText() == SettingsTexts::levelOff; }, 5));
    EXPECT_TRUE(general.hotkeyPicker()->currentText().startsWith("Right Super key"));
    EXPECT_EQ(environment.settings().hotkey(), HotkeyChoice::rightSuper);
    EXPECT_TRUE(environment.listening());
    QImage followed = grab(window);
    EXPECT_TRUE(followed.save(artifactsDir("settings") + "/settings-app-after-outside-edit.png"));

    // The support report, saved where the dialog says.
    QTabWidget* tabs = window.tabs();
    x.click(centreOf(tabs->tabBar()) + QPoint(tabs->tabBar()->tabRect(tabs->count() - 1).center().x() - tabs->tabBar()->width() / 2, 0));
    ASSERT_TRUE(pumpUntil([&] { return tabs->currentWidget() == &window.privacy(); }, 3));
    SettingsPrivacyTab& privacy = window.privacy();
    QFileDialog* dialog = nullptr;
    QMessageBox* alert = nullptr;
    QObject::connect(&privacy, &SettingsPrivacyTab::saveDialogOpened, [&](QFileDialog* d) { dialog = d; });
    QObject::connect(&privacy, &SettingsPrivacyTab::alertOpened, [&](QMessageBox* a) { alert = a; });
    x.click(centreOf(privacy.reportButton()));
    ASSERT_TRUE(pumpUntil([&] { return dialog != nullptr && dialog->isVisible(); }, 8));
    EXPECT_EQ(dialog->windowTitle(), "Save support report");
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "Sayloft Support Report.json");
    EXPECT_TRUE(grab(*dialog).save(artifactsDir("settings") + "/settings-save-dialog.png"));
    const QString saved = home.root() + "/Sayloft Support Report.json";
    dialog->selectFile(saved);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(saved); }, 5));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject reportObject = document.object();
    EXPECT_EQ(reportObject.keys(), (QStringList { "droppedSinceLaunch", "events", "generatedAt", "schema" }));
    EXPECT_EQ(reportObject.value("schema").toInt(), 1);
    bool sawTalkDown = false;
    for (const auto& event : reportObject.value("events").toArray())
        sawTalkDown = sawTalkDown || event.toObject().value("event").toString() == "talkDown";
    EXPECT_TRUE(sawTalkDown) << "the dictation above is in the report";
    EXPECT_FALSE(alert);

    // A place that cannot be written: one alert, no file.
    dialog = nullptr;
    pumpFor(0.5);
    x.click(centreOf(privacy.reportButton()));
    ASSERT_TRUE(pumpUntil([&] { return dialog != nullptr && dialog->isVisible(); }, 8));
    QFile blocker(home.root() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog->selectFile(home.root() + "/not-a-folder/report.json");
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(pumpUntil([&] { return alert != nullptr && alert->isVisible(); }, 5));
    EXPECT_EQ(alert->text(), "Couldn't save the support report");
    EXPECT_EQ(alert->informativeText(), "Try choosing another location.");
    EXPECT_TRUE(grab(*alert).save(artifactsDir("settings") + "/settings-save-failed.png"));
    alert->close();
    window.close();
    // The tests after this one in the process press keys of their own.
    environment.pauseHotkey();
    pumpFor(0.3);
}

TEST(SupportMainResponseDesktopTest, ABlockedMainThreadIsRecordedAsDelayedThenRecovered)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    testing::TempHome home;
    const std::string folder = (home.dataHome() + "/log").toStdString();
    SupportDiagnostics log(folder);
    QObject mainContext;
    SupportMainResponse monitor(log, &mainContext);
    monitor.start();
    pumpFor(2.5); // the first ping is answered at once
    // Long enough that a tick falls 5 s or more after a ping sent while blocked, whatever the phase.
    std::this_thread::sleep_for(std::chrono::milliseconds(8500));
    pumpFor(2.5);
    ASSERT_TRUE(log.flush(2.0));

    std::vector<SupportDiagnostics::Entry> noted;
    for (const auto& entry : SupportReport::readEntries(folder + "/current.jsonl")) {
        if (entry.event == SupportDiagnostics::Event::mainResponseDelayed
            || entry.event == SupportDiagnostics::Event::mainResponseRecovered
            || entry.event == SupportDiagnostics::Event::monitorGap)
            noted.push_back(entry);
    }
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].event, SupportDiagnostics::Event::mainResponseDelayed);
    EXPECT_EQ(noted[1].event, SupportDiagnostics::Event::mainResponseRecovered);
    ASSERT_TRUE(noted[0].milliseconds && noted[1].milliseconds);
    EXPECT_GE(*noted[0].milliseconds, 5000);
    EXPECT_LE(*noted[0].milliseconds, 8500);
    EXPECT_GE(*noted[1].milliseconds, *noted[0].milliseconds);
    EXPECT_LE(*noted[1].milliseconds, 9000);
}

} // namespace
} // namespace sayloft
