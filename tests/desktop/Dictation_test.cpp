// A whole dictation through the real application on the desktop rig: the talk key held with
// XTest, a recording fed into the virtual microphone, the words pasted into another
// application's text field, the user's clipboard restored, the history and the support log
// written.
#include "desktop/DesktopRig.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "services/words/HistoryStore.h"

#include "support/TempHome.h"
#include "TextTarget.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

class DictationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("SAYLOFT_RIG_FEED") || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(QFile::exists(goForward));
        keyboard = X11Connection::open();
        ASSERT_TRUE(keyboard);
        target = std::make_unique<testing::TextTarget>();
        ASSERT_TRUE(target->started());
        pngMd5 = target->send("pngmd5").value_or("");
    }

    void TearDown() override
    {
        if (app.state() == QProcess::Running) {
            app.terminate();
            pumpUntil([this] { return app.state() != QProcess::Running; }, 5);
            app.kill();
            app.waitForFinished(3000);
        }
    }

    QString defaultsPath() const { return home.configHome() + "/sayloft/defaults.json"; }

    // Setup finished, the given key and mode, auto-paste as asked, the recogniser's own text
    // unless another cleanup level is asked for.
    void configure(const QString& hotkey, const QString& mode, bool autoPaste, const QString& cleanupLevel = "none")
    {
        QDir().mkpath(home.configHome() + "/sayloft");
        SettingsFile defaults(defaultsPath());
        defaults.setBool("onboardingComplete", true);
        defaults.setBool("onboardingFinished", true);
        defaults.setBool("openAtLogin", false);
        defaults.setBool("autoPaste", autoPaste);
        defaults.setString("hotkey", hotkey);
        defaults.setString("recordingMode", mode);
        defaults.setString("cleanupLevel", cleanupLevel);
        defaults.setString("dictationMicrophoneSelection", "system");
    }

    bool startApp()
    {
        app.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
        app.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] { appLog += QString::fromUtf8(app.readAllStandardError()); });
        app.start();
        if (!app.waitForStarted(10000))
            return false;
        // Listening, and the recogniser warmed up.
        return pumpUntil([this] { return appLog.contains("tapCreated=true"); }, 20);
    }

    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(keyboard->display(), XKeysymToKeycode(keyboard->display(), sym), down ? True : False, CurrentTime);
        XSync(keyboard->display(), False);
    }

    bool feed(const QString& file, int limitSeconds = 30)
    {
        QProcess feeder;
        feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", file });
        return feeder.waitForStarted(5000)
            && pumpUntil([&] { return feeder.state() != QProcess::Running; }, limitSeconds) && feeder.exitCode() == 0;
    }

    // Holds right Control while the recording plays into the microphone, then lets go.
    bool holdTalkKeyWhileSpeaking(const QString& recording = goForward)
    {
        key(XK_Control_R, true);
        const bool fed = feed(recording);
        key(XK_Control_R, false);
        return fed;
    }

    std::vector<HistoryStore::Item> history()
    {
        SettingsFile defaults(defaultsPath());
        auto data = defaults.dataValue("recentHistory");
        return data ? HistoryStore::decode(*data).value_or(std::vector<HistoryStore::Item> {}) : std::vector<HistoryStore::Item> {};
    }

    std::vector<QString> supportEvents()
    {
        QFile file(home.dataHome() + "/Sayloft/SupportDiagnostics/current.jsonl");
        std::vector<QString> events;
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const auto object = QJsonDocument::fromJson(line).object();
            if (!object.isEmpty())
                events.push_back(object.value("event").toString());
        }
        return events;
    }

    QString clipboardSeenByTarget() { return target->send("clipboard").value_or("no answer"); }
    QString userClipboard() const { return "text=user text png=" + pngMd5; }

    testing::TempHome home;
    std::unique_ptr<X11Connection> keyboard;
    std::unique_ptr<testing::TextTarget> target;
    QString pngMd5;
    QProcess app;
    QString appLog;
};

TEST_F(DictationTest, HeldTalkKeyPastesTheWordsAndRestoresTheClipboard)
{
    configure("rightControl", "hold", true);
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    ASSERT_TRUE(holdTalkKeyWhileSpeaking());

    // The recogniser's written form lands as it came: one sentence with its capital and period.
    ASSERT_TRUE(pumpUntil([this] { return target->text("text").value_or("").contains("Go forward 10 meters."); }, 20))
        << "field: " << target->text("text").value_or("").toStdString() << "\nlog:\n" << appLog.toStdString();
    EXPECT_TRUE(pumpUntil([this] { return clipboardSeenByTarget().endsWith(userClipboard()); }, 6))
        << clipboardSeenByTarget().toStdString();

    ASSERT_TRUE(pumpUntil([this] { return !history().empty(); }, 5));
    EXPECT_TRUE(history()[0].text.contains("Go forward 10 meters."));

    // The stages in order in the support log.
    ASSERT_TRUE(pumpUntil([this] {
        const auto events = supportEvents();
        return std::find(events.begin(), events.end(), "done") != events.end();
    }, 5));
    const auto events = supportEvents();
    std::vector<QString> stages;
    const std::vector<QString> wanted { "talkDown", "recordRequested", "microphoneRequested", "talkUp", "pipelineBegin",
        "finalize", "context", "cleanup", "insert", "pasteQueued", "pasteRequested", "commandVPosted", "done" };
    for (const auto& e : events) {
        if (std::find(wanted.begin(), wanted.end(), e) != wanted.end())
            stages.push_back(e);
    }
    EXPECT_EQ(stages, wanted);
}

// The first dictation after a launch on a busy machine: the talk key is held as soon as the
// application listens, while its decoder is still being built with every core busy. The end of
// the dictation waits for that decoder, however long it takes, and the words land.
TEST_F(DictationTest, TheFirstDictationAfterALaunchUnderLoadLands)
{
    if (QStandardPaths::findExecutable("stress-ng").isEmpty())
        GTEST_SKIP() << "needs stress-ng (scripts/install-deps.sh)";
    configure("rightControl", "hold", true);
    ASSERT_TRUE(target->focus("text"));
    QProcess load;
    load.start("stress-ng", { "--cpu", QString::number(std::max(1, QThread::idealThreadCount())), "--quiet" });
    ASSERT_TRUE(load.waitForStarted(5000));
    const bool started = startApp();
    const bool fed = started && holdTalkKeyWhileSpeaking();
    const bool landed = fed && pumpUntil([this] { return target->text("text").value_or("").contains("Go forward 10 meters."); }, 120);
    load.terminate();
    if (!load.waitForFinished(10000))
        load.kill();
    ASSERT_TRUE(started) << appLog.toStdString();
    ASSERT_TRUE(fed);
    EXPECT_TRUE(landed) << "field: " << target->text("text").value_or("").toStdString() << "\nlog:\n" << appLog.toStdString();
    EXPECT_FALSE(appLog.contains("streaming finalize timed out")) << "the live decode was waited for:\n" << appLog.toStdString();
}

// Long dictations: Debian's LibriVox sentences joined with sox, about 60 and 120 seconds. Each
// repetition of the set starts with the phrase "leisure to consider", so a dictation that
// landed in full holds it once per repetition, and it ends on words of its last sentence.
TEST_F(DictationTest, LongDictationsLandInFull)
{
    const QString dir = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-");
    const QStringList set { dir + "0870.wav", dir + "0880.wav", dir + "0890.wav", dir + "0920.wav", dir + "0930.wav" };
    if (!QFile::exists(set[0]))
        GTEST_SKIP() << "pocketsphinx-testdata has no LibriVox sentences";
    struct Case {
        const char* name;
        QStringList parts;
        int repetitions;
        const char* ending;
    };
    const Case cases[] {
        { "60 s", set + set + QStringList { set[0], set[1] }, 3, "young man" },
        { "120 s", set + set + set + set + set.mid(0, 4), 5, "respectable" },
    };
    configure("rightControl", "hold", true);
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString recording = home.root() + "/long-" + QString::number(c.repetitions) + ".wav";
        ASSERT_EQ(QProcess::execute("sox", QStringList(c.parts) << recording), 0);
        target->set("text", "");
        key(XK_Control_R, true);
        ASSERT_TRUE(feed(recording, 180));
        key(XK_Control_R, false);
        ASSERT_TRUE(pumpUntil([this] { return !target->text("text").value_or("").isEmpty(); }, 20)) << appLog.toStdString();
        const QString text = target->text("text").value_or("");
        // The phrase may open a written sentence ("Leisure to consider").
        EXPECT_EQ(text.count("leisure to consider", Qt::CaseInsensitive), c.repetitions) << text.toStdString();
        EXPECT_TRUE(text.trimmed().right(40).contains(c.ending)) << text.toStdString();
        pumpFor(1.0);
    }
}

TEST_F(DictationTest, EndingTheSessionQuitsNormallyAndTheSupportLogKeepsTheExit)
{
    configure("rightControl", "hold", true);
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    app.terminate(); // SIGTERM, as the session manager sends at logout
    ASSERT_TRUE(pumpUntil([this] { return app.state() != QProcess::Running; }, 10)) << appLog.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const auto events = supportEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "terminating"), events.end());
    EXPECT_TRUE(appLog.contains("quit on signal 15")) << appLog.toStdString();
}

// The formatter warms up on a thread of its own at launch; a quit while it runs must not leave
// it reading tables that exit has destroyed (the sanitized build aborts on such a read).
TEST_F(DictationTest, QuitRightAfterLaunchEndsNormally)
{
    configure("rightControl", "hold", true, "light");
    QObject::connect(&app, &QProcess::readyReadStandardError, [this] { appLog += QString::fromUtf8(app.readAllStandardError()); });
    for (int attempt = 0; attempt < 3; ++attempt) {
        appLog.clear();
        app.start(QCoreApplication::applicationDirPath() + "/../sayloft", {});
        ASSERT_TRUE(app.waitForStarted(10000));
        // Its first log line comes once the signal handlers are in and the services are being built.
        ASSERT_TRUE(pumpUntil([this] { return !appLog.isEmpty(); }, 15));
        pumpFor(0.05 * attempt);
        app.terminate();
        ASSERT_TRUE(pumpUntil([this] { return app.state() != QProcess::Running; }, 15));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << appLog.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << appLog.toStdString();
    }
}

// A quit while a dictation is under way: its recording, the decode and the reading of the
// cursor context run on workers that hand their results to the main thread. The quit stops and
// joins them before the objects they hand to go (the sanitized build reports, and fails the exit,
// on a hand-over into freed memory), and it stays short.
TEST_F(DictationTest, QuitWithADictationInFlightEndsCleanly)
{
    enum class When { whileSpeaking, rightAfterKeyUp };
    for (const When when : { When::whileSpeaking, When::rightAfterKeyUp }) {
        SCOPED_TRACE(when == When::whileSpeaking ? "while speaking" : "right after key-up");
        configure("rightControl", "hold", true);
        appLog.clear();
        ASSERT_TRUE(startApp()) << appLog.toStdString();
        QProcess feeder;
        key(XK_Control_R, true);
        if (when == When::whileSpeaking) {
            feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", goForward });
            ASSERT_TRUE(feeder.waitForStarted(5000));
            pumpFor(1.0);
        } else {
            ASSERT_TRUE(feed(goForward));
            key(XK_Control_R, false);
        }
        app.terminate();
        ASSERT_TRUE(pumpUntil([this] { return app.state() != QProcess::Running; }, 15)) << appLog.toStdString();
        key(XK_Control_R, false);
        pumpUntil([&] { return feeder.state() != QProcess::Running; }, 10);
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << appLog.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << appLog.toStdString();
        EXPECT_FALSE(appLog.contains("Sanitizer")) << appLog.toStdString();
        QObject::disconnect(&app, &QProcess::readyReadStandardError, nullptr, nullptr); // startApp connects again
    }
}

TEST_F(DictationTest, TidyLevelPastesCapitalisedPunctuatedTextWithAmountsInDigits)
{
    configure("rightControl", "hold", true, "light");
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    ASSERT_TRUE(holdTalkKeyWhileSpeaking());

    // An empty field: the words start a sentence at the end of a line, so they get a capital
    // and a final period, and a trailing space follows.
    ASSERT_TRUE(pumpUntil([this] { return target->text("text").value_or("").contains("Go forward"); }, 20))
        << "field: " << target->text("text").value_or("").toStdString() << "\nlog:\n" << appLog.toStdString();
    EXPECT_EQ(target->text("text").value_or(""), "Go forward 10 meters. ");
    EXPECT_TRUE(pumpUntil([this] { return clipboardSeenByTarget().endsWith(userClipboard()); }, 6))
        << clipboardSeenByTarget().toStdString();

    ASSERT_TRUE(pumpUntil([this] { return !history().empty(); }, 5));
    EXPECT_EQ(history()[0].text, "Go forward 10 meters.");
    EXPECT_EQ(history()[0].cleanup.value_or(""), "light");

    // A spoken amount lands in digits, as a writer types it.
    ASSERT_TRUE(target->set("text", ""));
    // The first dictation's clipboard restore is over before the next paste.
    ASSERT_TRUE(pumpUntil([this] {
        const auto events = supportEvents();
        return std::find(events.begin(), events.end(), "clipboardRestored") != events.end();
    }, 10));
    ASSERT_TRUE(holdTalkKeyWhileSpeaking(QStringLiteral(SAYLOFT_TEST_DATA_DIR "/tidy-amount.wav")));
    ASSERT_TRUE(pumpUntil([this] { return target->text("text").value_or("").contains("tickets"); }, 20))
        << "field: " << target->text("text").value_or("").toStdString() << "\nlog:\n" << appLog.toStdString();
    EXPECT_EQ(target->text("text").value_or(""), "I paid 45 dollars for the tickets. ");
}

TEST_F(DictationTest, FormatLevelPutsEachSpokenPointOnALineOfItsOwn)
{
    // A synthetic voice reads the sentence in the .txt beside the recording.
    const QString recording = QStringLiteral(SAYLOFT_TEST_DATA_DIR "/format-topic-list.wav");
    ASSERT_TRUE(QFile::exists(recording));
    configure("rightControl", "hold", true, "format");
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    ASSERT_TRUE(holdTalkKeyWhileSpeaking(recording));

    // An empty field starts a line and a sentence, so the layout runs: the second point of the
    // spoken list starts a new line. On a busy machine the recogniser may first give up on the
    // live stream and decode the whole recording again, hence the long wait.
    // The recogniser's own commas may vary with the voice's pauses; the line break may not.
    const QString expected = QStringLiteral("The first thing is the budget.\nThe second thing");
    EXPECT_TRUE(pumpUntil([&] { return target->text("text").value_or("").startsWith(expected); }, 60))
        << "field: " << testing::TextTarget::escape(target->text("text").value_or("")).toStdString() << "\nlog:\n"
        << appLog.toStdString();
    ASSERT_TRUE(pumpUntil([this] { return !history().empty(); }, 10));
    EXPECT_TRUE(history()[0].text.startsWith(expected)) << history()[0].text.toStdString();
    EXPECT_TRUE(history()[0].text.endsWith("timeline.")) << history()[0].text.toStdString();
    EXPECT_EQ(history()[0].cleanup.value_or(""), "format");
    EXPECT_FALSE(appLog.contains("safe fallback")) << appLog.toStdString();
}

// One launch, two dictations into the multi-line field: a spoken sequence of steps and a
// spoken e-mail, each read by a synthetic voice from the .txt beside its recording.
TEST_F(DictationTest, FormatLevelLaysOutASpokenSequenceAndASpokenEmail)
{
    configure("rightControl", "hold", true, "format");
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    // The layout, line by line: each line starts as given (the voice's words may vary a little
    // at the end of a line, its breaks may not).
    struct Spoken {
        const char* recording;
        QStringList lines;
    };
    const Spoken dictations[] = {
        { SAYLOFT_TEST_DATA_DIR "/format-sequence-list.wav",
            { "Here is the plan.", "", "First, back up", "Second, run", "Finally, restart" } },
        { SAYLOFT_TEST_DATA_DIR "/format-email.wav", { "Hi Maria,", "", "The contract is signed.", "", "Best regards,", "Tom" } },
    };
    const auto laidOut = [](const QString& text, const QStringList& lines) {
        const QStringList landed = text.trimmed().split('\n');
        if (landed.size() != lines.size())
            return false;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!landed[i].startsWith(lines[i]) || (lines[i].isEmpty() && !landed[i].isEmpty()))
                return false;
        return true;
    };
    std::size_t landed = 0;
    for (const auto& dictation : dictations) {
        ASSERT_TRUE(QFile::exists(dictation.recording));
        // Each into an empty field, so the text starts a line and the layout runs.
        ASSERT_TRUE(target->set("text", ""));
        ASSERT_TRUE(target->focus("text"));
        ASSERT_TRUE(holdTalkKeyWhileSpeaking(dictation.recording));
        // The busy rig may decode the whole recording again after the live stream: wait long.
        EXPECT_TRUE(pumpUntil([&] { return laidOut(target->text("text").value_or(""), dictation.lines); }, 60))
            << "field: " << testing::TextTarget::escape(target->text("text").value_or("")).toStdString() << "\nlog:\n"
            << appLog.toStdString();
        ASSERT_TRUE(pumpUntil([&] { return history().size() > landed; }, 10));
        ++landed;
        EXPECT_TRUE(laidOut(history()[0].text, dictation.lines)) << history()[0].text.toStdString();
    }
    EXPECT_FALSE(appLog.contains("safe fallback")) << appLog.toStdString();
}

TEST_F(DictationTest, MyWordsFixARecognisedPhraseBeforeItIsPasted)
{
    configure("rightControl", "hold", true);
    SettingsFile(defaultsPath()).setData("correctionsDictionary",
        R"([{"id":"0F5D3F4B-6C44-4E0B-9E55-1C1D0C6A8F10","wrong":"forward","right":"FORWARD"}])");
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    ASSERT_TRUE(holdTalkKeyWhileSpeaking());
    EXPECT_TRUE(pumpUntil([this] { return target->text("text").value_or("").contains("Go FORWARD 10 meters."); }, 20))
        << "field: " << target->text("text").value_or("").toStdString() << "\nlog:\n" << appLog.toStdString();
}

TEST_F(DictationTest, ToggleModeWithoutAutoPasteLeavesTheTextOnTheClipboard)
{
    configure("rightControl", "toggle", false);
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();

    key(XK_Control_R, true);
    key(XK_Control_R, false);
    ASSERT_TRUE(feed(goForward));
    key(XK_Control_R, true);
    key(XK_Control_R, false);

    EXPECT_TRUE(pumpUntil([this] { return clipboardSeenByTarget().contains("Go forward 10 meters."); }, 20))
        << clipboardSeenByTarget().toStdString() << "\nlog:\n" << appLog.toStdString();
    EXPECT_EQ(target->text("text").value_or("?"), "");
    EXPECT_TRUE(pumpUntil([this] { return !history().empty(); }, 5));
}

TEST_F(DictationTest, ShortTapDoesNothing)
{
    configure("rightControl", "hold", true);
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    key(XK_Control_R, true);
    key(XK_Control_R, false);
    EXPECT_TRUE(pumpUntil([this] { return appLog.contains("ignored short tap"); }, 10)) << appLog.toStdString();
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(target->text("text").value_or("?"), "");
}

TEST_F(DictationTest, ABriefSilenceEndsWithoutWords)
{
    configure("rightControl", "hold", true);
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    key(XK_Control_R, true);
    pumpFor(1.5); // the rig's microphone delivers digital silence only
    key(XK_Control_R, false);
    ASSERT_TRUE(pumpUntil([this] { return appLog.contains("raw transcript len=0"); }, 20)) << appLog.toStdString();
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(target->text("text").value_or("?"), "");
}

TEST_F(DictationTest, SilentMicrophoneTakesTheNoAudioRoad)
{
    // The rig's microphone delivers digital silence only, which the recorder drops as dead
    // air: held long enough, the no-audio watchdog finds nothing captured and stops.
    configure("rightControl", "hold", true);
    ASSERT_TRUE(target->focus("text"));
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    key(XK_Control_R, true);
    const bool noAudio = pumpUntil([this] {
        const auto events = supportEvents();
        return std::find(events.begin(), events.end(), "microphoneNoAudio") != events.end();
    }, 15);
    key(XK_Control_R, false);
    ASSERT_TRUE(noAudio) << appLog.toStdString();
    pumpFor(1);
    EXPECT_FALSE(appLog.contains("raw transcript")) << "the key-up after the stop starts no run";
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(target->text("text").value_or("?"), "");
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(DictationTest, UnknownDeviceFailsTheStartWithoutACrash)
{
    configure("rightControl", "hold", true);
    SettingsFile(defaultsPath()).setString("dictationMicrophoneSelection", "device:no-such-source");
    ASSERT_TRUE(startApp()) << appLog.toStdString();
    key(XK_Control_R, true);
    pumpFor(0.5);
    key(XK_Control_R, false);
    EXPECT_TRUE(pumpUntil([this] { return appLog.contains("mic start FAILED"); }, 5)) << appLog.toStdString();
    pumpFor(0.5);
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
} // namespace sayloft
