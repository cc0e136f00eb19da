// Settings changed by another process: the running settings object re-reads the file when the
// watcher sees it replaced, and tells its observers only of what changed.
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/settings/SettingsFileWatcher.h"
#include "services/settings/SettingsResetNotice.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::processEventsUntil;

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary home
// and no settings left from another. Two SettingsFile objects on the same path stand in for two
// processes.
class SettingsFollowingTest : public ::testing::Test {
protected:
    QString path() const { return home.configHome() + "/sayloft/defaults.json"; }
    testing::TempHome home;
};

TEST_F(SettingsFollowingTest, ReloadNotifiesOnlyTheChangedKeysAndWritesNothing)
{
    SettingsFile mine(path());
    std::vector<bool> loginApplied;
    // The callback notes each value applied to the login entry. The later comparison with exactly
    // one false therefore also shows that construction itself applied nothing.
    AppSettings settings(mine, [&](bool on) { loginApplied.push_back(on); });
    // The spies attach after loading, so they count only signals raised by the reloads.
    QSignalSpy level(&settings, &AppSettings::cleanupLevelChanged);
    QSignalSpy key(&settings, &AppSettings::hotkeyChanged);
    QSignalSpy paste(&settings, &AppSettings::autoPasteChanged);
    QSignalSpy microphone(&settings, &AppSettings::microphoneSelectionChanged);

    // Another process, with its own handle on the file.
    SettingsFile other(path());
    other.setString("cleanupLevel", "medium"); // read as Format, as at launch
    other.setString("hotkey", "rightOption");
    other.setString("dictationMicrophoneSelection", "device:usb-mic");
    other.setBool("openAtLogin", false);
    // The bytes are taken after the other handle has finished and before the reload, so any write
    // made by reload would show up in the comparison below.
    const QByteArray before = [&] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const QStringList changed = settings.reload();
    // The comparison includes order. The microphone was written before openAtLogin above but is
    // listed after it, so the list does not follow the order of the writes.
    EXPECT_EQ(changed, (QStringList { "cleanupLevel", "hotkey", "openAtLogin", "dictationMicrophoneSelection" }));
    EXPECT_EQ(settings.cleanupLevel(), CleanupLevel::format);
    EXPECT_EQ(settings.hotkey(), HotkeyChoice::rightAlt);
    EXPECT_EQ(settings.microphoneSelection(), MicrophoneSelection::device("usb-mic"));
    EXPECT_FALSE(settings.openAtLogin());
    EXPECT_EQ(loginApplied, std::vector<bool> { false }) << "the autostart entry follows the file";
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(key.count(), 1);
    EXPECT_EQ(microphone.count(), 1);
    EXPECT_EQ(paste.count(), 0);
    QFile after(path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "reloading writes nothing back (a stored \"medium\" stays)";

    // Nothing new: nobody hears anything.
    EXPECT_TRUE(settings.reload().isEmpty());
    // The file still holds "medium" while the object holds format. That lasting difference in
    // spelling must not count as a change on each reload.
    EXPECT_EQ(level.count(), 1);
}

TEST_F(SettingsFollowingTest, UnknownOrMistypedValuesReadAsLoadingReadsThem)
{
    SettingsFile mine(path());
    AppSettings settings(mine, {});
    // Both settings first move away from the values expected at the end. If reload merely kept the
    // old value on bad input, the key would stay rightSuper and pasting would stay off, and the
    // test would fail.
    settings.setHotkey(HotkeyChoice::rightSuper);
    settings.setAutoPaste(false);
    SettingsFile other(path());
    other.setString("hotkey", "leftShift");  // unknown: the default key
    other.setString("autoPaste", "yes");     // not a Boolean: pastes
    settings.reload();
    EXPECT_EQ(settings.hotkey(), HotkeyChoice::rightControl);
    EXPECT_TRUE(settings.autoPaste());
}

TEST_F(SettingsFollowingTest, TheWatcherSeesRenameBasedWritesEveryTime)
{
    SettingsFile mine(path());
    AppSettings settings(mine, {});
    int calls = 0;
    // The callback holds references to calls and settings, so the watcher is declared after them
    // and is destroyed first.
    SettingsFileWatcher watcher(path(), [&] {
        ++calls;
        settings.reload();
    });
    SettingsFile other(path());
    // Two writes in turn, each replacing the file by a rename: the second is seen too.
    other.setString("cleanupLevel", "none");
    // Waiting here keeps the two writes apart. Without it one notification could cover both, and a
    // watch that stayed on the replaced file would go unnoticed.
    ASSERT_TRUE(processEventsUntil([&] { return settings.cleanupLevel() == CleanupLevel::none; }, 5));
    other.setString("cleanupLevel", "format");
    ASSERT_TRUE(processEventsUntil([&] { return settings.cleanupLevel() == CleanupLevel::format; }, 5));
    // One replacement may raise more than one notification, so only a lower bound is checked.
    EXPECT_GE(calls, 2);
}

TEST_F(SettingsFollowingTest, AnUnreadableFileAtLaunchIsNamedWhereItWasKept)
{
    struct Case {
        const char* content;
        bool unreadable;
    };
    // An empty file counts as readable. Text after a complete object does not, and neither does
    // valid JSON whose top level is an array.
    const Case cases[] = {
        { "{\"cleanupLevel\": \"none\"}", false },
        { "", false },
        { "{\"cleanupLevel\": ", true },
        { "{\"cleanupLevel\": \"none\"} x", true },
        { "[1, 2]", true },
        { "not json", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // Both files go before each case, since a copy set aside by an earlier case could
        // otherwise be taken for this one's.
        QFile::remove(path());
        QFile::remove(path() + ".unreadable");
        {
            SettingsFile seed(path());
            seed.setBool("x", true); // creates the folder
            // This handle lives only to the end of the block, which closes it and so puts the
            // bytes on disk before isUnreadable looks at them.
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        // This has to be asked before AppSettings loads, because loading moves an unreadable file
        // away. The answer is handed to keptAt afterwards.
        const bool before = SettingsResetNotice::isUnreadable(path());
        EXPECT_EQ(before, c.unreadable);
        SettingsFile defaults(path());
        AppSettings settings(defaults, {}); // loading writes, which sets an unreadable file aside
        const auto kept = SettingsResetNotice::keptAt(path(), before);
        EXPECT_EQ(kept.has_value(), c.unreadable);
        if (kept) {
            EXPECT_EQ(*kept, path() + ".unreadable");
            QFile aside(*kept);
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), QByteArray(c.content)) << "the unreadable file is kept as it was";
            EXPECT_TRUE(SettingsResetNotice::body(*kept, SettingsResetNotice::lostFrom(*kept)).contains(*kept));
        }
    }
    EXPECT_FALSE(SettingsResetNotice::isUnreadable(path() + ".missing"));
}

TEST_F(SettingsFollowingTest, TheResetNoticeNamesWhatTheKeptFileHoldsThatWasLost)
{
    // Three My Words, stored as the dictionary stores them.
    SettingsFile store(home.configHome() + "/words.json");
    CorrectionsDictionary words(store);
    words.add("sayloft", "Sayloft");
    words.add("ana", "Ana");
    words.add("kubernetes", "Kubernetes");
    words.save();
    // The stored text is spliced into the cases below, so they hold the dictionary's real encoding
    // with its three words. It is read after save, which puts the words in the store.
    const QByteArray myWords = "\"correctionsDictionary\": " + store.jsonText("correctionsDictionary").value_or("null");
    struct Case {
        const char* name;
        QByteArray content;
        QString summary;
        QStringList named;
        QStringList notNamed;
    };
    // In the first case two control bytes precede the object, so it cannot parse as JSON, yet its
    // keys must still be found in the text. In the second, the byte 0xff makes one string invalid
    // UTF-8. That literal is split because the C of "Command" is a hex digit and would otherwise
    // join the escape. In the third, 12x spoils the word data, so no count can be given.
    const Case cases[] = {
        { "not JSON at all: everything it held is named",
            "\x01\x02 {\"hotkey\": \"rightCommand\", \"cleanupLevel\": \"format\", " + myWords + ", \"recentHistory\": {\"$data\": \"\"}}",
            "Sayloft settings were reset",
            { "started with its default settings", "your talk key", "your cleanup level", "My Words (3 words)",
                "your recent dictations", "still holds them" },
            {} },
        { "one bad value: only what did not read is named",
            "{\"hotkey\": \"right\xff" "Command\", \"cleanupLevel\": \"format\", " + myWords + "}",
            "Some Sayloft settings were reset",
            { "kept every setting it could read", "Reset: your talk key.", "still holds them" },
            { "cleanup level", "My Words", "recent dictations" } },
        { "My Words damaged: named without a count",
            "{\"hotkey\": \"rightCommand\", \"correctionsDictionary\": {\"$data\": 12x}}",
            "Some Sayloft settings were reset", { "Reset: My Words." }, { "talk key", "words)" } },
        { "nothing a user would miss", "[1, 2]", "Sayloft settings were reset", { "The unreadable file was kept at" },
            { "Reset:" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(home.configHome() + "/sayloft");
        // The kept file is written directly, without loading any settings, so lostFrom works from
        // this file's content alone.
        const QString kept = path() + ".unreadable";
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the buffered bytes, without which lostFrom could read an empty or
        // partial file.
        file.close();
        const auto lost = SettingsResetNotice::lostFrom(kept);
        const QString body = SettingsResetNotice::body(kept, lost);
        EXPECT_EQ(SettingsResetNotice::summary(lost), c.summary);
        EXPECT_TRUE(body.contains(kept)) << body.toStdString();
        for (const QString& text : c.named)
            EXPECT_TRUE(body.contains(text)) << text.toStdString() << " in " << body.toStdString();
        // These texts guard against over-reporting: a setting that was read successfully must not
        // appear as lost.
        for (const QString& text : c.notNamed)
            EXPECT_FALSE(body.contains(text)) << text.toStdString() << " in " << body.toStdString();
    }
}

} // namespace
} // namespace sayloft
