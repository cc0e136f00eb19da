// The save dialogs of the real application on the desktop most of its users have: a session
// that says it is GNOME, where Qt loads its GTK platform theme and hands its file dialogs to GTK
// (the test fails when the theme is not loaded). After a dictation into LXTerminal (so the
// accessibility reader has read a GTK application), each of the three save dialogs (the support
// report in Settings → Privacy, the Accuracy Lab's results, the sample review's recording) is
// opened with a real click and cancelled, then opened again and given a typed path and Return.
// Each time it is GTK's window of this process, on screen after the click and gone after Escape
// or the file's saving (each printed with how long it took; the ceilings are what two busy cores
// need, not a speed goal), and the application's main thread answers a ping within 1 s while it
// is open. Cancel writes and changes nothing (the dialogs open in the home folder,
// here the test's own); Save writes the file; the window that
// owned the dialog answers a click again, and the next dictation lands in the user's text field.
// One launch and one LXTerminal serve the three.
#include "feedback/FeedbackContact.h"
#include "feedback/FeedbackTexts.h"
#include "platform/SettingsFile.h"
#include "platform/base/Clock.h"
#include "services/accuracy/AccuracyPhrase.h"
#include "services/accuracy/AccuracyStudySessionStore.h"
#include "services/common/AppVersion.h"
#include "services/support/SupportDiagnostics.h"
#include "services/support/SupportReport.h"
#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabReport.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/review/SampleReviewTexts.h"
#include "ui/settings/SettingsTexts.h"

#include "desktop/AppUnderTest.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DesktopRig.h"
#include "desktop/ScreenWindows.h"
#include "desktop/XClientProbe.h"
#include "TextTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::KeySymbol;
using desktoptest::screenRectOf;
using desktoptest::ShownWindow;
using desktoptest::shownOnScreen;
using desktoptest::showsText;
using testing::pumpFor;
using testing::pumpUntil;
using Result = ::testing::AssertionResult;

using desktoptest::goForward;
const QString sayloft = QStringLiteral("sayloft"); // the application's name on the accessibility bus

// The window of that title on the screen now, Sayloft's or GTK's.
std::optional<ShownWindow> windowTitled(const QString& title)
{
    return shownOnScreen("\"" + title + "\"", 200, 4000);
}

unsigned long xId(const ShownWindow& window)
{
    return window.id.toULong(nullptr, 16);
}

// The process behind a window (_NET_WM_PID), or 0.
qint64 processOf(const ShownWindow& window)
{
    QProcess xprop;
    xprop.start("xprop", { "-id", window.id, "_NET_WM_PID" });
    if (!xprop.waitForFinished(5000))
        return 0;
    // "_NET_WM_PID(CARDINAL) = 1234"
    return QString::fromUtf8(xprop.readAllStandardOutput()).section('=', 1).trimmed().toLongLong();
}

// Every file below `folder`, hidden ones too, a line each.
std::string filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files.join('\n').toStdString();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One save dialog: how a user reaches the button that opens it, what it saves and how the
// window that owns it shows that it answers again.
struct SaveDialog {
    std::string name; // in the trace and the screenshots' names
    QString window;   // the owning window's title
    QString button;
    QString title; // the dialog's
    QString fileName;
    std::function<Result()> reach;                     // brings the window up with the button showing
    std::function<Result()> asBefore;                  // after Cancel: the window says what it said before
    std::function<Result(const QString& path)> saved; // the file, and what the window says of it
    QString click;                                     // a click on this element of the window ...
    QString answer;                                    // ... shows this one
    bool closeBeforeDictating = false;                 // the Accuracy Lab holds the talk key while open
};

class GtkThemeDialogsTest : public desktoptest::AppUnderTest {
protected:
    GtkThemeDialogsTest() : AppUnderTest({ .afterClick = 0.3, .afterTap = 0.02 }) {}

    void SetUp() override
    {
        AppUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(goForward));
        ASSERT_TRUE(target.started());
        gnome = QProcessEnvironment::systemEnvironment();
        gnome.insert("XDG_CURRENT_DESKTOP", "GNOME");
        // Left to Qt to choose from the desktop's name, as in a GNOME session.
        gnome.remove("QT_QPA_PLATFORMTHEME");
        // The dialogs open in the home folder: the test's own, never its runner's.
        ASSERT_EQ(gnome.value("HOME"), desktop.home());
        app.setProcessEnvironment(gnome);
    }

    void TearDown() override
    {
        if (lxterminal.state() == QProcess::Running) {
            lxterminal.kill();
            lxterminal.waitForFinished(3000);
        }
        AppUnderTest::TearDown();
    }

    // Qt loads its GTK theme, and GTK with it, when it starts on a GNOME desktop.
    Result gtkThemeLoaded()
    {
        const QByteArray mapped = contents(QStringLiteral("/proc/%1/maps").arg(app.processId()));
        QStringList missing;
        for (const char* library : { "libqgtk3.so", "libgtk-3.so.0" }) {
            if (!mapped.contains(QByteArray("/") + library))
                missing << library;
        }
        if (missing.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Qt's GTK platform theme is not loaded under XDG_CURRENT_DESKTOP=GNOME ("
                                             << missing.join(", ").toStdString()
                                             << " not mapped), so the dialogs would be Qt's own; is qt6-gtk-platformtheme installed?";
    }

    void screenshot(const std::string& name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifactsDir("gtk-dialogs") + "/" + QString::fromStdString(name) + ".png");
    }

    // A real click on the element of Sayloft's windows named `name`; where it clicked.
    std::optional<QPoint> clickOn(const QString& name, unsigned button = 1)
    {
        std::optional<QRect> where;
        if (!pumpUntil([&] { return (where = screenRectOf(sayloft, name)).has_value(); }, 10))
            return std::nullopt;
        x.click(where->center(), button);
        return where->center();
    }

    // Clicks `element`, then waits for `shows` to show.
    Result clickFor(const QString& element, const QString& shows, double seconds = 10)
    {
        if (!clickOn(element))
            return ::testing::AssertionFailure() << "\"" << element.toStdString() << "\" is not on the screen";
        if (!pumpUntil([&] { return showsText(sayloft, shows); }, seconds))
            return ::testing::AssertionFailure() << "a click on \"" << element.toStdString() << "\" did not show \"" << shows.toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    // Launching Sayloft again brings its settings window forward, as a user reopens it.
    Result showSettings()
    {
        QProcess again;
        again.setProcessEnvironment(gnome);
        again.start(app.program());
        if (!again.waitForFinished(15000))
            return ::testing::AssertionFailure() << "the second launch did not end";
        if (!pumpUntil([] { return windowTitled(SettingsTexts::windowTitle).has_value(); }, 10))
            return ::testing::AssertionFailure() << "no settings window:\n" << log.toStdString();
        return ::testing::AssertionSuccess();
    }

    Result holdTalkKeyWhileSpeaking()
    {
        x.key(XK_Control_R, true);
        const bool played = desktoptest::playIntoMicrophone(goForward);
        pumpFor(0.3); // the last written audio may still sit in the microphone's fifo
        x.key(XK_Control_R, false);
        return played ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the recording did not play";
    }

    // Into `cat > FILE` in LXTerminal: the reader reads a GTK application for the context.
    Result dictateIntoLxterminal()
    {
        const QString file = home.root() + "/lxterminal.txt";
        if (target.send("copy") != "ok")
            return ::testing::AssertionFailure() << "the clipboard was not taken";
        const QString userClipboard = "text=user text png=" + target.send("pngmd5").value_or("?");
        if (!desktoptest::startTerminal(lxterminal, "lxterminal", "Lxterminal", file))
            return ::testing::AssertionFailure() << "LXTerminal did not start";
        if (Result spoken = holdTalkKeyWhileSpeaking(); !spoken)
            return spoken;
        if (!pumpUntil([&] { return log.contains("insert outcome=pastedAtCursor"); }, 30))
            return ::testing::AssertionFailure() << "nothing was pasted:\n" << log.toStdString();
        // The user's clipboard comes back once the terminal has fetched the words.
        if (!pumpUntil([&] { return target.send("clipboard").value_or("").endsWith(userClipboard); }, 6))
            return ::testing::AssertionFailure() << "the clipboard did not come back";
        x.tap(XK_Return);
        if (!pumpUntil([&] { return contents(file).contains("Go forward"); }, 5))
            return ::testing::AssertionFailure() << "LXTerminal got \"" << contents(file).toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    // Into the text field of another application: succeeds once the field holds one more dictation.
    Result dictateIntoTheField()
    {
        if (!target.focus("text"))
            return ::testing::AssertionFailure() << "the text field did not take the focus";
        const auto spokenIn = [&] { return target.text("text").value_or(QString()).count(QStringLiteral("Go forward")); };
        const qsizetype before = spokenIn();
        if (Result spoken = holdTalkKeyWhileSpeaking(); !spoken)
            return spoken;
        if (!pumpUntil([&] { return spokenIn() > before; }, 30))
            return ::testing::AssertionFailure() << "the field holds \"" << target.text("text").value_or(QString()).toStdString()
                                                 << "\"\n" << log.toStdString();
        return ::testing::AssertionSuccess();
    }

    // The dialog of this round on the screen: GTK's window of this process, on screen after the
    // click on its button (within 10 s), with the keyboard focus.
    Result opened(const SaveDialog& dialog, const ShownWindow& owner, const std::string& round, ShownWindow& shown)
    {
        const auto button = screenRectOf(sayloft, dialog.button);
        if (!button || !owner.client.contains(*button))
            return ::testing::AssertionFailure() << "\"" << dialog.button.toStdString() << "\" is not in sight in its window";
        QElapsedTimer sinceClick;
        sinceClick.start();
        x.click(button->center());
        std::optional<ShownWindow> window;
        if (!pumpUntil([&] { return (window = windowTitled(dialog.title)).has_value(); }, 10.0 - sinceClick.elapsed() / 1000.0)) {
            screenshot(dialog.name + "-" + round + "-not-shown");
            return ::testing::AssertionFailure() << "no dialog on the screen 10 s after the click";
        }
        shown = *window;
        std::printf("  %s, %s: on the screen %.1f s after the click\n", dialog.name.c_str(), round.c_str(), sinceClick.elapsed() / 1000.0);
        const std::optional<bool> qtWindow = desktoptest::sameXConnection(xId(shown), xId(owner));
        if (!qtWindow || *qtWindow)
            return ::testing::AssertionFailure() << "the dialog is " << (qtWindow ? "one of Qt's own windows" : "of an unknown X connection")
                                                 << ", not GTK's";
        if (const qint64 pid = processOf(shown); pid != app.processId())
            return ::testing::AssertionFailure() << "the dialog belongs to process " << pid << ", not to Sayloft";
        if (!pumpUntil([&] { return desktoptest::hasInputFocus(xId(shown)); }, 5)) {
            screenshot(dialog.name + "-" + round + "-no-focus");
            return ::testing::AssertionFailure() << "the dialog never took the keyboard focus";
        }
        QGuiApplication::primaryScreen()
            ->grabWindow(0, shown.frame.x(), shown.frame.y(), shown.frame.width(), shown.frame.height())
            .save(artifactsDir("gtk-dialogs") + "/" + QString::fromStdString(dialog.name + "-" + round) + ".png");
        return ::testing::AssertionSuccess();
    }

    // One opening of the dialog: `typed` over the suggested name, then `key`, which is done
    // once `done` holds (within 5 s). The dialog is gone after that (within 5 s), and the main
    // thread answered every ping within 1 s while it was open.
    void round(const SaveDialog& dialog, const ShownWindow& owner, desktoptest::MainThreadPing& ping, const std::string& name,
        const QString& typed, KeySymbol key, const std::function<bool()>& done)
    {
        ShownWindow shown;
        ASSERT_TRUE(opened(dialog, owner, name, shown));
        ping.restart();
        if (!typed.isEmpty()) {
            x.key(XK_Control_L, true);
            x.tap(XK_a);
            x.key(XK_Control_L, false);
            x.type(typed);
        }
        QElapsedTimer sinceKey;
        sinceKey.start();
        x.tap(key);
        const bool finished = pumpUntil(done, 5);
        const double doneAfter = sinceKey.elapsed() / 1000.0;
        QElapsedTimer sinceDone;
        sinceDone.start();
        const bool gone = pumpUntil([&] { return !windowTitled(dialog.title); }, 5.0);
        const double longest = ping.longestWaitSeconds();
        std::printf("  %s, %s: done %.2f s after the key, the dialog %s %.2f s after that; the longest ping waited %.2f s\n",
            dialog.name.c_str(), name.c_str(), doneAfter, gone ? "gone" : "still there", sinceDone.elapsed() / 1000.0, longest);
        EXPECT_LE(longest, 1.0) << "the main thread stalled while the dialog was open";
        if (!finished || !gone)
            screenshot(dialog.name + "-" + name + "-still-shown");
        ASSERT_TRUE(finished) << "not done 5 s after the key";
        ASSERT_TRUE(gone) << "the dialog is still on the screen 5 s after";
    }

    // Cancelled, then saved, then the owning window and the next dictation. `finished` tells
    // whether it got to the end: after a dialog that would not close the next cases cannot start.
    void check(const SaveDialog& dialog, bool& finished)
    {
        SCOPED_TRACE(dialog.name);
        ASSERT_TRUE(dialog.reach());
        const auto owner = windowTitled(dialog.window);
        ASSERT_TRUE(owner) << dialog.window.toStdString();
        desktoptest::MainThreadPing ping(xId(*owner));
        ASSERT_TRUE(pumpUntil([&] { return ping.answered() > 0; }, 5)) << "the window does not answer pings: nothing can be measured";
        const QString folder = home.root() + "/saved-" + QString::fromStdString(dialog.name);
        ASSERT_TRUE(QDir().mkpath(folder));

        // Cancel: nothing written, nothing changed; not in the home folder either, where the
        // dialog opens with its suggested name.
        const std::string inHome = filesBelow(desktop.home());
        round(dialog, *owner, ping, "cancel", {}, XK_Escape, [] { return true; });
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(filesBelow(desktop.home()), inHome) << "Cancel wrote into the home folder";
        EXPECT_TRUE(dialog.asBefore());

        // Save: a path typed over the suggested name, then Return.
        const QString path = folder + "/" + dialog.fileName;
        round(dialog, *owner, ping, "save", path, XK_Return, [&] { return QFile::exists(path); });
        if (HasFatalFailure())
            return;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { dialog.fileName });
        EXPECT_TRUE(dialog.saved(path));

        EXPECT_TRUE(clickFor(dialog.click, dialog.answer, 5)) << "the window does not answer clicks again";
        if (dialog.closeBeforeDictating) {
            x.key(XK_Alt_L, true);
            x.tap(XK_F4);
            x.key(XK_Alt_L, false);
            ASSERT_TRUE(pumpUntil([&] { return !windowTitled(dialog.window); }, 5)) << "the window did not close";
        }
        ASSERT_TRUE(dictateIntoTheField());
        EXPECT_FALSE(windowTitled(dialog.title)) << "the dialog came back";
        finished = true;
    }

    QProcessEnvironment gnome;
    testing::TextTarget target;
    QProcess lxterminal;
};

TEST_F(GtkThemeDialogsTest, EachSaveDialogOpensSavesAndClosesAndTheNextDictationLandsInTheTextField)
{
    seedPastingSetup();
    SettingsFile settings(settingsPath());
    // Every core phrase of an accuracy test scored: the Lab resumes it on its last core phrase.
    AccuracyStudySession lab = AccuracyStudySession::make(0, clock().now());
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases()) {
        AccuracyStoredResult result;
        result.phraseID = phrase.id;
        result.category = phrase.category;
        result.referenceWords = result.hits = 8;
        lab.results[phrase.id] = result;
    }
    lab.currentIndex = AccuracyPhrase::coreCount() - 1;
    AccuracyStudySessionStore(settings).save(lab);
    const AccuracyLabReport::Facts labFacts { &lab, static_cast<int>(lab.selectedPhraseIDs.size()), AppVersion::shortVersion(),
        AppVersion::build() };
    const QString supportAddress = FeedbackContact::load(settings).supportAddress;

    ASSERT_TRUE(launch());
    ASSERT_TRUE(gtkThemeLoaded());
    ASSERT_TRUE(iconInTray());
    ASSERT_TRUE(dictateIntoLxterminal());

    // Without a mail application the Lab offers "Save Results…" beside a line saying why.
    QString labLine;
    const QString saveResults = QStringLiteral("Save Results\u2026");
    const std::vector<SaveDialog> dialogs {
        {
            .name = "support-report",
            .window = SettingsTexts::windowTitle,
            .button = SettingsTexts::saveReport,
            .title = SettingsTexts::saveDialogTitle,
            .fileName = QStringLiteral("report.json"),
            .reach = [&]() -> Result {
                if (Result shown = showSettings(); !shown)
                    return shown;
                return clickFor(SettingsTexts::privacy, SettingsTexts::saveReport);
            },
            .asBefore = [&]() -> Result {
                if (showsText(sayloft, SettingsTexts::saveFailed))
                    return ::testing::AssertionFailure() << "an alert says the report was not saved";
                if (!showsText(sayloft, SettingsTexts::saveReport))
                    return ::testing::AssertionFailure() << "the button does not offer the report again";
                return ::testing::AssertionSuccess();
            },
            .saved = [&](const QString& path) -> Result {
                const QJsonObject report = QJsonDocument::fromJson(contents(path)).object();
                bool dictated = false;
                for (const auto& event : report.value("events").toArray())
                    dictated = dictated || event.toObject().value("event").toString() == "talkDown";
                if (report.value("schema").toInt() != 1 || !dictated)
                    return ::testing::AssertionFailure() << "not the report of this session: " << contents(path).left(300).toStdString();
                return ::testing::AssertionSuccess();
            },
            .click = SettingsTexts::general,
            .answer = SettingsTexts::openAtLogin,
        },
        {
            .name = "accuracy-results",
            .window = QStringLiteral("Accuracy Lab"),
            .button = saveResults,
            .title = QStringLiteral("Save the Accuracy Lab results"),
            .fileName = QStringLiteral("results.txt"),
            .reach = [&]() -> Result {
                const QString start = QStringLiteral("Start accuracy test\u2026");
                const QString resume = QStringLiteral("Resume Saved Test");
                const QString results = QStringLiteral("See Core Results");
                const QString email = QStringLiteral("Email Results");
                const std::function<Result()> steps[] = { [&] { return showSettings(); },
                    [&] { return clickFor(SettingsTexts::accuracy, start); }, [&] { return clickFor(start, resume); },
                    [&] { return clickFor(resume, results); }, [&] { return clickFor(results, email); },
                    [&] { return clickFor(email, saveResults, 20); } };
                for (const auto& step : steps) {
                    if (Result done = step(); !done)
                        return done;
                }
                for (const QString& line : { AccuracyLabModel::noMailApplicationMessage(supportAddress),
                         AccuracyLabModel::emailFailedMessage(supportAddress) }) {
                    if (showsText(sayloft, line))
                        labLine = line;
                }
                return labLine.isEmpty() ? ::testing::AssertionFailure() << "the Lab does not say why it offers to save"
                                         : ::testing::AssertionSuccess();
            },
            .asBefore = [&]() -> Result {
                if (!showsText(sayloft, labLine))
                    return ::testing::AssertionFailure() << "the Lab no longer says \"" << labLine.toStdString() << "\"";
                return ::testing::AssertionSuccess();
            },
            .saved = [&](const QString& path) -> Result {
                const QString expected = AccuracyLabReport::emailSubject(labFacts) + "\n\n" + AccuracyLabReport::emailBody(labFacts);
                if (QString::fromUtf8(contents(path)) != expected)
                    return ::testing::AssertionFailure() << "saved \"" << contents(path).toStdString() << "\"";
                if (!pumpUntil([&] { return showsText(sayloft, AccuracyLabModel::resultsSavedMessage(path)); }, 5))
                    return ::testing::AssertionFailure() << "the Lab does not say where the results are";
                return ::testing::AssertionSuccess();
            },
            .click = QStringLiteral("Copy Results"),
            .answer = AccuracyLabModel::resultsCopiedMessage(supportAddress),
            .closeBeforeDictating = true,
        },
        {
            .name = "sample-recording",
            .window = SampleReviewTexts::windowTitle,
            .button = SampleReviewTexts::saveRecording,
            .title = FeedbackTexts::saveTitle,
            .fileName = QStringLiteral("sample.wav"),
            .reach = [&]() -> Result {
                // "This was wrong…" on the latest dictation's row in the tray window.
                const auto dictated = storedHistory();
                if (dictated.empty())
                    return ::testing::AssertionFailure() << "no dictation stored";
                const QString row = TrayWindowTexts::latestPrefix + dictated.front().text;
                const auto icon = trayIcon();
                if (!icon)
                    return ::testing::AssertionFailure() << "no tray icon";
                x.click(icon->center());
                const auto at = clickOn(row, 3);
                if (!at)
                    return ::testing::AssertionFailure() << "no row \"" << row.toStdString() << "\" in the tray window";
                if (!pumpUntil([&] { return desktoptest::shownAt(*at); }, 10))
                    return ::testing::AssertionFailure() << "no menu at the row";
                x.tap(XK_Down);
                x.tap(XK_Down); // "Copy", then "This was wrong…"
                x.tap(XK_Return);
                if (!pumpUntil([&] { return showsText(sayloft, SampleReviewTexts::saveRecording); }, 10))
                    return ::testing::AssertionFailure() << "no review window with the recording";
                // The recording's buttons sit below the form's fold, above the window's own buttons:
                // the wheel in the form's right margin, where no text field takes it, brings them up.
                const auto hint = screenRectOf(sayloft, SampleReviewTexts::privacyHint);
                const auto discard = screenRectOf(sayloft, SampleReviewTexts::discard);
                if (!hint || !discard)
                    return ::testing::AssertionFailure() << "the review window is not on the screen";
                for (int turn = 0; turn < 20; ++turn) {
                    if (const auto save = screenRectOf(sayloft, SampleReviewTexts::saveRecording); save && save->bottom() < discard->top())
                        return ::testing::AssertionSuccess();
                    x.click(QPoint(hint->right() + 3, hint->center().y()), 5);
                }
                return ::testing::AssertionFailure() << "\"" << SampleReviewTexts::saveRecording.toStdString() << "\" stays out of sight";
            },
            .asBefore = [&]() -> Result {
                if (showsText(sayloft, FeedbackTexts::saveFailed))
                    return ::testing::AssertionFailure() << "the review says the recording was not saved";
                return ::testing::AssertionSuccess();
            },
            .saved = [&](const QString& path) -> Result {
                // A 16 kHz recording of a dictation of some seconds.
                const QByteArray wav = contents(path);
                if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE" || wav.size() < 44 + 32000)
                    return ::testing::AssertionFailure() << "not the recording: " << wav.size() << " bytes";
                if (showsText(sayloft, FeedbackTexts::saveFailed))
                    return ::testing::AssertionFailure() << "the review says the recording was not saved";
                return ::testing::AssertionSuccess();
            },
            .click = SampleReviewTexts::keep,
            .answer = SampleReviewTexts::saved,
        },
    };
    for (const SaveDialog& dialog : dialogs) {
        bool finished = false;
        check(dialog, finished);
        if (!finished) {
            screenshot(dialog.name + "-stopped");
            std::printf("  stopped after %s: Sayloft may still hold a dialog it could not close\n", dialog.name.c_str());
            break;
        }
    }

    // The support log's own monitor noted no stall either.
    pumpFor(0.5);
    int delayed = 0;
    for (const auto& entry : SupportReport::readEntries((home.dataHome() + "/Sayloft/SupportDiagnostics/current.jsonl").toStdString()))
        delayed += entry.event == SupportDiagnostics::Event::mainResponseDelayed ? 1 : 0;
    EXPECT_EQ(delayed, 0) << "the support log noted the main thread stalled";
}

} // namespace
} // namespace sayloft
