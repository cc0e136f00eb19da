// Drives the real application on the desktop rig through many dictations with the mix a user
// can cause, and accounts for every one: landed in the field, kept (history or clipboard) or
// lost; the user's clipboard restored or lost; watchdog firings; crashes; resident memory.
// Run by scripts/soak.sh inside scripts/desktop-rig.sh:
//   soak_driver <dictations>
// Prints one line per problem and the summary line last; exits 1 when anything was lost or the
// application crashed.
#include "desktop/TextTarget.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "services/words/HistoryStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;
using testing::TextTarget;

// Only the start of the path: a clip number such as "0880.wav" completes it.
const QString librivox = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-");

// Read from the environment at each call, so these follow the private home `main` sets before the
// soak starts. The application inherits the same variables and so uses the same files.
QString configHome() { return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")); }
QString dataHome() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")); }
QString defaultsPath() { return configHome() + "/sayloft/defaults.json"; }

// Blocks for up to 10 s without running this program's event loop, so it suits short commands
// only.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
}

// `started` counts runs that should produce text, so a dictation of mix 4 adds two. Each run ends
// up in `landed`, `kept` or `lost`; the short taps are counted apart because they owe no text.
struct Tally {
    int started = 0, landed = 0, kept = 0, lost = 0, taps = 0;
    int clipboardsRestored = 0, clipboardsLost = 0, crashes = 0;
    double rssStart = 0, rssAt50 = 0, rssEnd = 0;
};

// Directs three other programs: the application under test, a window that owns the clipboard and a
// window that is typed into. Results are read from outside, through the settings file, the text
// field, the clipboard and the application's log. `start` must succeed before `dictation` is
// called.
class Soak {
public:
    bool start()
    {
        keyboard_ = X11Connection::open();
        if (!keyboard_ || !std::getenv("SAYLOFT_RIG_FEED")) {
            std::fprintf(stderr, "soak: needs the desktop rig (X display and SAYLOFT_RIG_FEED)\n");
            return false;
        }
        QDir().mkpath(configHome() + "/sayloft");
        // Set before the application starts, so that it comes up past onboarding. The hotkey and
        // the hold mode must agree with `key`, which holds the right Control key down for as long
        // as a dictation lasts.
        SettingsFile defaults(defaultsPath());
        defaults.setBool("onboardingComplete", true);
        defaults.setBool("onboardingFinished", true);
        defaults.setBool("openAtLogin", false);
        defaults.setBool("autoPaste", true);
        defaults.setString("hotkey", "rightControl");
        defaults.setString("recordingMode", "hold");
        defaults.setString("cleanupLevel", "light");
        defaults.setString("dictationMicrophoneSelection", "system");
        // Another program that owns the user's clipboard, and the window typed into.
        owner_ = std::make_unique<TextTarget>();
        if (!owner_->started() || !openTarget())
            return false;
        const QString joined = QDir::tempPath() + "/soak-two-sentences.wav";
        run("sox", { librivox + "0870.wav", librivox + "0880.wav", joined });
        // Four recordings against ten mixes repeat every 20 dictations, so a mix meets two of
        // them: mix 8 gets the first recording at index 8 and the third at 18.
        recordings_ = { librivox + "0880.wav", QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"),
            librivox + "0920.wav", joined };
        return startApp();
    }

    Tally tally;

    void dictation(int index)
    {
        // An application that ended during the previous dictation is noticed here. Any exit counts
        // as a crash, even one with a normal status, since nobody asked it to stop.
        if (app_.state() != QProcess::Running) {
            ++tally.crashes;
            std::printf("soak: the application ended (%s %d) before dictation %d; started again; its log ended:\n%s\n",
                app_.exitStatus() == QProcess::CrashExit ? "crash, signal" : "exit", app_.exitCode(), index,
                qPrintable(log_.right(3000)));
            if (!startApp())
                std::exit(1);
        }
        // Marks where this dictation's output begins, so a problem report quotes nothing older. It
        // is taken after a possible restart, which clears the log.
        const qsizetype logStart = log_.size();
        const QString recording = recordings_[index % recordings_.size()];
        // The index makes each text unique, so a leftover from an earlier dictation cannot pass
        // for a restored clipboard.
        const QString userClip = QStringLiteral("user clipboard %1").arg(index);
        owner_->send("copytext " + userClip);
        QString expectedClip = userClip;
        target_->set("text", "");
        // Runs are recognised later as the history ids that were not here yet, so two dictations
        // with the same words remain distinct.
        const QSet<QUuid> before = historyIds();
        int started = 1;
        bool closedTarget = false;

        // The last digit of the index picks the disturbance. Mixes 0 to 3 have none; 4, 5 and 8
        // act further down, during or after the recording.
        switch (index % 10) {
        case 6: // the cleanup level switched between runs
            // Index 6 sets "none", 16 "light", 26 "format" and 36 "none" again. The level then
            // stays for the dictations that follow, until the next mix 6.
            SettingsFile(defaultsPath()).setString("cleanupLevel", levels_[(index / 10) % 3]);
            pumpFor(0.3);
            break;
        case 7: // a headset plugged in and pulled out again before the dictation
            plugAndUnplugMicrophone();
            break;
        case 9: // a short tap first: no words, nothing to land
            key(true);
            pumpFor(0.08);
            key(false);
            // Left out of `started`; otherwise the missing text of a tap would be reported as
            // lost.
            ++tally.taps;
            pumpFor(0.5);
            break;
        default:
            break;
        }

        key(true);
        if (index % 10 == 8) { // the target window closed while the user speaks
            feedAsync(recording);
            pumpFor(1.0);
            // One second after the feed starts the window goes away, while the key is still held.
            // The feed then runs to its end, so the dictation itself is complete.
            target_.reset();
            closedTarget = true;
            waitForFeed();
        } else {
            feedAsync(recording);
            waitForFeed();
        }
        key(false);
        if (index % 10 == 4) { // a second dictation while the first is still finishing
            // 50 ms after the release, to press the key again before the first run is likely to be
            // done. It uses the next recording, and two history entries are expected from here on.
            pumpFor(0.05);
            key(true);
            feedAsync(recordings_[(index + 1) % recordings_.size()]);
            waitForFeed();
            pumpFor(0.3);
            key(false);
            started = 2;
        }
        if (index % 10 == 5) { // another program changes the clipboard during the paste
            pumpFor(0.15);
            // The other program's text is the newer one, so this is what must survive, not the
            // text set at the start.
            expectedClip = QStringLiteral("changed by another program %1").arg(index);
            owner_->send("copytext " + expectedClip);
        }
        tally.started += started;

        // Done when every run has reached the history, or after a generous limit.
        QSet<QUuid> added;
        // Usually ends as soon as enough new entries exist. At the limit the count goes on with
        // what is there, and the shortfall shows up as missing.
        pumpUntil([&] { added = historyIds() - before; return added.size() >= started; }, 25);
        pumpFor(0.2);
        // Read once more after the pause, to take in an entry that came late.
        added = historyIds() - before;
        // Opened again before the next dictation needs it. The field counts as empty in this case,
        // so text that reached the history is booked as kept.
        if (closedTarget && !openTarget())
            std::exit(1);
        const QString field = closedTarget ? QString() : target_->text("text").value_or(QString());

        int landed = 0, kept = 0;
        // An entry has landed when its trimmed text is in the field; any other new entry is kept,
        // an empty one included. Two runs with one text in the field and one only in the history
        // give landed 1, kept 1 and lost 0.
        for (const HistoryStore::Item& item : history())
            if (added.contains(item.id))
                ++(field.contains(item.text.trimmed()) && !item.text.trimmed().isEmpty() ? landed : kept);
        // The clipboard restore waits at least 0.6 s and at most 3 s for the target's fetch.
        QString clip;
        // 5 s leaves room beyond the longest restore. `clip` keeps the last answer for the checks
        // below, even when the wait fails.
        pumpUntil([&] { clip = clipboardText(); return clip == expectedClip; }, 5);
        const int missing = started - landed - kept;
        // A run without a history entry may still have left its text on the clipboard. One started
        // run, no entry and a foreign text there give missing 1, kept 1 and lost 0. An empty
        // clipboard proves nothing and rescues no run.
        if (missing > 0 && clip != expectedClip && !clip.isEmpty())
            kept += 1; // left on the clipboard for the user to paste
        // Held at 0, because more new entries than started runs would make it negative.
        const int lost = std::max(0, started - landed - kept);
        tally.landed += landed;
        tally.kept += kept;
        tally.lost += lost;
        if (lost > 0) {
            std::printf("soak: dictation %d (%s, mix %d): %d lost; field \"%s\", clipboard \"%s\", %d in the history; "
                        "the application's log:\n%s\n",
                index, qPrintable(recording), index % 10, lost, qPrintable(field.left(80)), qPrintable(clip.left(80)),
                static_cast<int>(added.size()), qPrintable(log_.mid(logStart).right(3000)));
        }
        // A text left on the clipboard on purpose replaces the user's clipboard by design.
        if (clip == expectedClip) {
            ++tally.clipboardsRestored;
        } else if (!(missing > 0 && kept > 0)) {
            ++tally.clipboardsLost;
            std::printf("soak: dictation %d (mix %d): clipboard holds \"%s\", not \"%s\"; the application's log:\n%s\n",
                index, index % 10, qPrintable(clip.left(80)), qPrintable(expectedClip),
                qPrintable(log_.mid(logStart).right(3000)));
        }
        // One line per dictation, so a long run shows its progress and where a fault began.
        std::printf("soak: dictation %d mix %d: started=%d landed=%d kept=%d lost=%d rss=%.1f MB\n", index, index % 10,
            started, landed, kept, lost, residentMegabytes());
        // Output to a pipe or file is buffered, so without this a long run would show its progress
        // late.
        std::fflush(stdout);
    }

    double residentMegabytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        // The kernel gives the figure in kB: "VmRSS: 204800 kB" becomes 200.0 MB. A process whose
        // status cannot be read gives 0.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0;
    }

    // VmRSS split into the process's own memory, mapped files and shared memory (the sound
    // server's pool), to tell a leak from pages of a file or a pool touched once.
    QString residentParts() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return {};
        QStringList parts;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("RssAnon:") || line.startsWith("RssFile:") || line.startsWith("RssShmem:"))
                parts << QString::fromLatin1(line.simplified());
        return parts.join(QStringLiteral(", "));
    }

    int watchdogFirings() const
    {
        QFile file(dataHome() + "/Sayloft/SupportDiagnostics/current.jsonl");
        int count = 0;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                count += QJsonDocument::fromJson(line).object().value("event").toString() == "pipelineStalled";
        return count;
    }

    bool stopApp()
    {
        app_.terminate();
        const bool ended = app_.waitForFinished(10000);
        // Both conditions are needed: an application that ignores the request for 10 s is as much
        // a failure as one that dies from a signal. `main` adds either to the crashes.
        return ended && app_.exitStatus() == QProcess::NormalExit;
    }

private:
    bool openTarget()
    {
        target_ = std::make_unique<TextTarget>();
        // The field needs the keyboard focus before a dictation, or the paste would go elsewhere.
        if (!target_->started() || !target_->focus("text")) {
            std::fprintf(stderr, "soak: the text window did not come up\n");
            return false;
        }
        return true;
    }

    bool startApp()
    {
        // Must come before the start: the wait below looks for a line in the log, and one left
        // from the previous process would end it at once.
        log_.clear();
        app_.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
        // Connected once, because `app_` is the same object across restarts.
        if (!logConnected_)
            QObject::connect(&app_, &QProcess::readyReadStandardError, [this] { log_ += QString::fromUtf8(app_.readAllStandardError()); });
        logConnected_ = true;
        app_.start();
        // Waits by running the event loop, which is what delivers the log output the condition
        // reads.
        if (!app_.waitForStarted(10000) || !pumpUntil([this] { return log_.contains("tapCreated=true"); }, 30)) {
            std::fprintf(stderr, "soak: the application did not start listening\n");
            return false;
        }
        pumpFor(1.0);
        return true;
    }

    void key(bool down)
    {
        XTestFakeKeyEvent(keyboard_->display(), XKeysymToKeycode(keyboard_->display(), XK_Control_R), down ? True : False, CurrentTime);
        // The sync makes the server handle the key before the call returns, so the pauses in
        // `dictation` count from the real press or release.
        XSync(keyboard_->display(), False);
    }

    void feedAsync(const QString& recording)
    {
        feeder_ = std::make_unique<QProcess>();
        feeder_->start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", recording });
        feeder_->waitForStarted(5000);
    }
    void waitForFeed()
    {
        // The feeder's exit is taken as the end of the recording. Callers release the key only
        // after this, so the speech is not cut short.
        pumpUntil([this] { return feeder_->state() != QProcess::Running; }, 60);
    }

    void plugAndUnplugMicrophone()
    {
        QString module;
        // `pactl` prints the number of the module it loaded, which is the handle for unloading it.
        // If loading fails the dictation simply goes on undisturbed.
        if (run("pactl", { "load-module", "module-null-source", "source_name=soak_headset" }, &module) != 0)
            return;
        run("pactl", { "set-default-source", "soak_headset" });
        pumpFor(0.5);
        run("pactl", { "unload-module", module });
        // The default source must be the rig's microphone again before the key goes down.
        run("pactl", { "set-default-source", "rig_microphone" });
        pumpFor(0.5);
    }

    QString clipboardText()
    {
        const QString answer = owner_->send("clipboard").value_or(QString());
        const qsizetype text = answer.indexOf(" text=");
        // Searched from the end, so a copied text that itself contains " png=" is not cut short.
        // In "ok text=hello png=0" the markers are at 2 and 13, which leaves the 5 characters from
        // position 8.
        const qsizetype png = answer.lastIndexOf(" png=");
        return text < 0 || png < text ? QString() : TextTarget::unescape(answer.mid(text + 6, png - text - 6));
    }

    std::vector<HistoryStore::Item> history() const
    {
        // Opened anew at each call, since the application changes the file meanwhile. A missing or
        // undecodable history reads as empty, and the wait in `dictation` then just tries again.
        SettingsFile defaults(defaultsPath());
        auto data = defaults.dataValue("recentHistory");
        return data ? HistoryStore::decode(*data).value_or(std::vector<HistoryStore::Item> {}) : std::vector<HistoryStore::Item> {};
    }
    QSet<QUuid> historyIds() const
    {
        QSet<QUuid> ids;
        for (const HistoryStore::Item& item : history())
            ids.insert(item.id);
        return ids;
    }

    const QStringList levels_ { "none", "light", "format" };
    std::unique_ptr<X11Connection> keyboard_;
    std::unique_ptr<TextTarget> owner_;
    std::unique_ptr<TextTarget> target_;
    std::unique_ptr<QProcess> feeder_;
    QStringList recordings_;
    QProcess app_;
    QString log_;
    bool logConnected_ = false;
};

} // namespace
} // namespace sayloft

// Exits with 2 when the rig or the application did not come up, 1 when the soak found a loss or a
// crash, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // A home of its own, so the rig's other users and earlier soaks leave nothing behind.
    QTemporaryDir home;
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
        const QString dir = home.path() + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        // Set before `start`, since the settings path and the environment handed to the child
        // processes both come from these variables.
        qputenv(name, dir.toLocal8Bit());
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    sayloft::Soak soak;
    if (!soak.start())
        return 2;
    sayloft::Tally& t = soak.tally;
    sayloft::testing::pumpFor(3.0); // the recogniser's warm-up loads its decoder after listening starts
    t.rssStart = soak.residentMegabytes();
    std::printf("soak: resident at the start: %s\n", qPrintable(soak.residentParts()));
    for (int i = 0; i < count; ++i) {
        soak.dictation(i);
        // A second reference point once early growth has had time to settle. It stays 0 in runs of
        // fewer than 50 dictations.
        if (i + 1 == 50)
            t.rssAt50 = soak.residentMegabytes();
    }
    sayloft::testing::pumpFor(2.0);
    t.rssEnd = soak.residentMegabytes();
    std::printf("soak: resident at the end: %s\n", qPrintable(soak.residentParts()));
    const int watchdog = soak.watchdogFirings();
    // Reached only after memory and diagnostics are read, since the resident size needs the live
    // process.
    if (!soak.stopApp())
        ++t.crashes;
    std::printf("soak: started=%d landed=%d kept=%d lost=%d taps=%d clipboards-restored=%d clipboards-lost=%d "
                "watchdog=%d rss-at-50=%.1f MB\n",
        t.started, t.landed, t.kept, t.lost, t.taps, t.clipboardsRestored, t.clipboardsLost, watchdog, t.rssAt50);
    // The figure for dictations is the number of started runs: ten rounds print 11, because mix 4
    // starts two.
    std::printf("soak: dictations=%d landed=%d kept=%d lost=%d clipboards-lost=%d crashes=%d rss-start=%.1f MB rss-end=%.1f MB\n",
        t.started, t.landed, t.kept, t.lost, t.clipboardsLost, t.crashes, t.rssStart, t.rssEnd);
    // Watchdog firings and memory growth are printed for the reader to judge and do not change the
    // exit code.
    return t.lost || t.clipboardsLost || t.crashes ? 1 : 0;
}
