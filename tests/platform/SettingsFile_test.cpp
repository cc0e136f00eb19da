/*
 * Exercises a JSON settings store on real files, and the XDG folder lookup that gives it its
 * place. Most cases follow one path: raw bytes go to the settings path, an instance loads them and
 * then writes, and the getters, the new file and the copy kept aside are compared. Several
 * instances, and once two processes, use the same path together, which pins how a write merges
 * with what others wrote. The last cases redirect the environment to a temporary home, or put a
 * folder or a FIFO where the settings file belongs.
 */
#include "platform/base/XdgPaths.h"
#include "platform/SettingsFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sayloft {
namespace {

// googletest builds a new fixture object for each test, so each one starts with its own empty
// folder. The sayloft subfolder is not made in advance, which lets the missing-file case see it
// being created.
class SettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("sayloft/defaults.json"); }
    // Writes behind the store's back, as an outside program would: the file is truncated in place,
    // not replaced by a rename. The mkpath is needed because QFile does not create parent folders.
    // A failed ASSERT here ends this helper, not the test that called it.
    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(dir.filePath("sayloft"));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file. Parsed as JSON
    // that is no object, so callers that expect one still fail.
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Deleted with everything in it when the fixture goes, so nothing carries over to the next
    // test.
    QTemporaryDir dir;
};

// The writing instance lives only in the inner block, so what the second instance returns has to
// come from the file and not from values held in memory.
TEST_F(SettingsFileTest, EveryTypeSurvivesARoundTripThroughTheFile)
{
    {
        SettingsFile defaults(path());
        defaults.setBool("flag", false);
        // This is 2^53 + 1. The nearest doubles are 9007199254740992 and 9007199254740994, so a
        // store that passed integers through a double would read back a different number.
        defaults.setInteger("big", 9007199254740993LL); // not exactly representable as a double
        defaults.setInteger("negative", -42);
        defaults.setDouble("ratio", 0.1);
        defaults.setString("name", "Zoë");
        defaults.setArray("list", QJsonArray { 1, "two", true });
        // The length is given because the first byte is zero and would end a C string. The 10
        // bytes are the two control bytes, seven characters of text and the literal's closing
        // zero, so zero bytes must survive at both ends.
        defaults.setData("blob", QByteArray("\x00\x01{\"x\":1}", 10));
    }
    const SettingsFile reread(path());
    EXPECT_EQ(reread.boolValue("flag"), false);
    EXPECT_EQ(reread.integerValue("big"), 9007199254740993LL);
    EXPECT_EQ(reread.integerValue("negative"), -42);
    EXPECT_EQ(reread.doubleValue("ratio"), 0.1);
    EXPECT_EQ(reread.doubleValue("negative"), -42.0) << "integers read as doubles too";
    EXPECT_EQ(reread.stringValue("name"), QString("Zoë"));
    EXPECT_EQ(reread.arrayValue("list"), (QJsonArray { 1, "two", true }));
    EXPECT_EQ(reread.dataValue("blob"), QByteArray("\x00\x01{\"x\":1}", 10));
    // Keys come back sorted and not in the order of the sets, where flag was first.
    EXPECT_EQ(reread.keys(), (QStringList { "big", "blob", "flag", "list", "name", "negative", "ratio" }));
}

// A getter gives a value only when the stored kind matches and does not convert: the string "true"
// is no bool, 2.5 is not cut to 2, and true is not 1. The two contains checks tell a missing key
// from one that holds another type.
TEST_F(SettingsFileTest, GettersOfAnotherTypeGiveNothing)
{
    SettingsFile defaults(path());
    defaults.setString("s", "true");
    defaults.setData("d", "text");
    defaults.setDouble("fraction", 2.5);
    defaults.setBool("b", true);

    EXPECT_FALSE(defaults.boolValue("s"));
    EXPECT_FALSE(defaults.integerValue("s"));
    EXPECT_FALSE(defaults.dataValue("s"));
    EXPECT_FALSE(defaults.stringValue("d")) << "data stays apart from strings";
    EXPECT_FALSE(defaults.integerValue("fraction"));
    EXPECT_FALSE(defaults.integerValue("b"));
    EXPECT_FALSE(defaults.stringValue("missing"));
    EXPECT_FALSE(defaults.contains("missing"));
    EXPECT_TRUE(defaults.contains("d"));
}

TEST_F(SettingsFileTest, AnyStoredValueReadsBackAsItsJsonText)
{
    writeRaw(R"({"o":{"a":1},"l":[1,"x"],"s":"Zoë \"q\"","n":-42,"f":2.5,"b":true,"z":null})");
    const SettingsFile defaults(path());
    // The expected texts are compact JSON, with strings still quoted and escaped. A stored null
    // gives the text null, while a missing key gives no value at all.
    const std::pair<const char*, QByteArray> cases[] = {
        { "o", R"({"a":1})" },
        { "l", R"([1,"x"])" },
        { "s", R"("Zoë \"q\"")" },
        { "n", "-42" },
        { "f", "2.5" },
        { "b", "true" },
        { "z", "null" },
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(defaults.jsonText(key), text) << key;
    EXPECT_FALSE(defaults.jsonText("missing"));
}

// The text of this string looks like the object form that the recentHistory case further down uses
// for stored data. The kind of the JSON value has to decide, not what its text spells.
TEST_F(SettingsFileTest, AStringThatLooksLikeDataIsStillAString)
{
    SettingsFile defaults(path());
    defaults.setString("k", R"({"$data":"aGk="})");
    EXPECT_EQ(defaults.stringValue("k"), QString(R"({"$data":"aGk="})"));
    EXPECT_FALSE(defaults.dataValue("k"));
}

TEST_F(SettingsFileTest, FilesThatAreNotJsonObjectsLoadEmptyAndAreReplacedWhole)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The binary case passes its length because it contains a zero byte, where a plain literal
    // would be cut after two bytes.
    const Case cases[] = {
        { "empty", "" },
        { "not json", "cleanupLevel=light\n" },
        { "cut before the first value", "{\"cleanupLevel\": " },
        { "json array", "[1, 2, 3]" },
        { "binary", QByteArray("\xff\xfe\x00\x01", 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.content);
        SettingsFile defaults(path());
        EXPECT_TRUE(defaults.keys().isEmpty());
        EXPECT_FALSE(defaults.stringValue("cleanupLevel"));
        defaults.setString("cleanupLevel", "format");
        const QJsonDocument written = QJsonDocument::fromJson(readRaw());
        ASSERT_TRUE(written.isObject());
        // Whole-object equality shows that nothing of the old bytes got into the new file, not
        // even the cleanupLevel named in two of the cases.
        EXPECT_EQ(written.object(), (QJsonObject { { "cleanupLevel", "format" } }));
        // An empty file has nothing worth keeping, so the copy kept aside is expected only where
        // the content is more than white space.
        if (!c.content.trimmed().isEmpty()) {
            QFile aside(path() + SettingsFile::unreadableSuffix());
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the unreadable file is kept aside";
            EXPECT_EQ(aside.readAll(), c.content);
        }
        // All cases share one path, so both files go before the next case; otherwise a copy left
        // by an earlier case could be found in its place.
        QFile::remove(path());
        QFile::remove(path() + SettingsFile::unreadableSuffix());
    }
}

TEST_F(SettingsFileTest, AFileWithValuesThatDoNotReadKeepsEveryValueThatDoes)
{
    // Each file holds a talk key that reads, a level and a switch; one value is damaged in a
    // way the whole-file reader refuses. Only that value is reset; the file is kept aside whole.
    struct Case {
        const char* name;
        QByteArray content;
        // Keys whose own value is damaged. They must be absent both from the loaded instance and
        // from the file it writes; the list is empty where the damage sits outside the complete
        // values.
        QStringList lost;
    };
    // In the first case the bytes ff fe spoil only cleanupLevel, so hotkey before it and autoPaste
    // after it must both load. The reader therefore has to pick up again behind a bad value, and
    // also where a comma is missing or the text stops inside a key.
    const Case cases[] = {
        { "a string with bytes that are not UTF-8",
            "{\"hotkey\": \"rightCommand\", \"cleanupLevel\": \"format\xff\xfe\", \"autoPaste\": false}", { "cleanupLevel" } },
        { "a number with letters in it", "{\"hotkey\": \"rightCommand\", \"ZNQ.relaunchCount\": 12abc, \"autoPaste\": false}",
            { "ZNQ.relaunchCount" } },
        { "a damaged value inside stored data",
            "{\"hotkey\": \"rightCommand\", \"recentHistory\": {\"$data\": \"AAAA\", \"x\": tru}, \"autoPaste\": false}",
            { "recentHistory" } },
        { "a comma lost between two values", "{\"hotkey\": \"rightCommand\" \"autoPaste\": false}", {} },
        { "cut short in the middle of a key", "{\"hotkey\": \"rightCommand\", \"autoPaste\": false, \"cleanupLev", {} },
        { "text after the object", "{\"hotkey\": \"rightCommand\", \"autoPaste\": false}\n}}garbage", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.content);
        SettingsFile defaults(path());
        EXPECT_EQ(defaults.stringValue("hotkey"), "rightCommand") << "read before any write";
        EXPECT_EQ(defaults.boolValue("autoPaste"), false);
        for (const QString& key : c.lost)
            EXPECT_FALSE(defaults.contains(key)) << key.toStdString();

        // This set has to turn the damaged file into valid JSON. The new file must hold the values
        // that survived plus this key, while the old bytes stay unchanged in the copy kept aside.
        defaults.setString("Sayloft.lastLaunchedPublicVersion", "1.0");
        const QJsonDocument written = QJsonDocument::fromJson(readRaw());
        ASSERT_TRUE(written.isObject());
        EXPECT_EQ(written.object().value("hotkey"), "rightCommand") << "carried into the new file";
        EXPECT_EQ(written.object().value("autoPaste"), false);
        EXPECT_EQ(written.object().value("Sayloft.lastLaunchedPublicVersion"), "1.0");
        for (const QString& key : c.lost)
            EXPECT_FALSE(written.object().contains(key)) << key.toStdString();
        QFile aside(path() + SettingsFile::unreadableSuffix());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged file is kept aside as it was";
        EXPECT_EQ(aside.readAll(), c.content);
        QFile::remove(path());
        QFile::remove(path() + SettingsFile::unreadableSuffix());
    }
}

TEST_F(SettingsFileTest, AFileWrittenOverWithSomethingUnreadableWhileHeldGetsTheHeldValuesBack)
{
    // Another program writes over the file this instance holds. Held values win over whatever
    // still reads in the bad file (its level here); a key only the bad file names carries on.
    struct Case {
        const char* name;
        QByteArray content;
        bool restoredByASet; // else by restoreIfUnreadable, as the watcher of a running app does
    };
    const Case cases[] = {
        { "garbage", "garbage\n", false },
        { "emptied in place", "", false },
        { "not an object", "[1, 2]", true },
        { "partly readable", "{\"cleanupLevel\": \"none\", \"newKey\": 1, \"hotkey\": \"right\xff\"}", true },
    };
    // The good contents that each case starts from, written through the store so that the instance
    // holds them before the file is damaged.
    const QJsonObject held { { "hotkey", "rightCommand" }, { "cleanupLevel", "format" }, { "autoPaste", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the values it holds come from the sets below and not from an
        // earlier case.
        SettingsFile mine(path());
        // Picks the setter by the type of the JSON value: autoPaste goes through setBool, the two
        // others through setString.
        for (auto it = held.begin(); it != held.end(); ++it)
            it.value().isBool() ? mine.setBool(it.key(), it.value().toBool()) : mine.setString(it.key(), it.value().toString());
        writeRaw(c.content);

        EXPECT_EQ(mine.stringValue("hotkey"), "rightCommand") << "reads keep the held values meanwhile";
        EXPECT_EQ(mine.stringValue("cleanupLevel"), "format");
        // The temporary instance sees nothing but the bad file. Even the partly readable case
        // gives it no hotkey, because that is the value with the broken byte.
        EXPECT_FALSE(SettingsFile(path()).stringValue("hotkey")) << "an instance that never held them (a launch) has none";

        // For the partly readable case this becomes hotkey rightCommand, cleanupLevel format,
        // autoPaste false and newKey 1, plus the key set below. The level "none" in the bad file
        // loses to the held "format".
        QJsonObject expected = held;
        if (c.content.contains("newKey"))
            expected.insert("newKey", 1);
        if (c.restoredByASet) {
            mine.setString("Sayloft.lastLaunchedPublicVersion", "1.0");
            expected.insert("Sayloft.lastLaunchedPublicVersion", "1.0");
        }
        // Gives the path of the copy kept aside, also when an earlier set has already done the
        // restoring. Taking the report clears it, so the second call gives nothing.
        EXPECT_EQ(mine.restoreIfUnreadable(), path() + SettingsFile::unreadableSuffix()) << "told once";
        EXPECT_EQ(mine.restoreIfUnreadable(), std::nullopt);
        EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object(), expected);
        QFile aside(path() + SettingsFile::unreadableSuffix());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the unreadable file is kept aside as it was";
        EXPECT_EQ(aside.readAll(), c.content);
        QFile::remove(path());
        QFile::remove(path() + SettingsFile::unreadableSuffix());
    }
}

// Valid JSON from outside counts as a deliberate change and replaces the held values as a whole:
// cleanupLevel disappears because the edit does not name it. Held values come back only over
// content that does not read.
TEST_F(SettingsFileTest, AReadableOutsideEditOrARemovedFileIsTakenAsItIsWhileHeld)
{
    SettingsFile mine(path());
    mine.setString("hotkey", "rightCommand");
    mine.setString("cleanupLevel", "format");

    writeRaw(R"({"hotkey": "rightOption"})");
    EXPECT_EQ(mine.stringValue("hotkey"), "rightOption");
    EXPECT_FALSE(mine.contains("cleanupLevel"));
    EXPECT_EQ(mine.restoreIfUnreadable(), std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object(), (QJsonObject { { "hotkey", "rightOption" } }));

    // The edit is the new good contents: garbage after it brings the edit back, not the older values.
    writeRaw("garbage");
    ASSERT_TRUE(mine.restoreIfUnreadable());
    EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object(), (QJsonObject { { "hotkey", "rightOption" } }));

    // A removed file means empty settings, not damage. The values held so far are dropped, and the
    // restore call must not create the file again.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_TRUE(mine.keys().isEmpty());
    EXPECT_EQ(mine.restoreIfUnreadable(), std::nullopt);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsFileTest, AMissingFileLoadsEmptyAndTheFirstSetCreatesItPrivately)
{
    SettingsFile defaults(path());
    EXPECT_TRUE(defaults.keys().isEmpty());
    defaults.setBool("autoPaste", false);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone, and below 0700 for the folder, so other users cannot even list it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("sayloft")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(dir.filePath("sayloft")).entryList(QDir::Files | QDir::Hidden),
        (QStringList { "defaults.json", "defaults.json.lock" }));
}

// Both instances are opened before the file exists. When mine sets c, theirs has already added b,
// so a write built only from what mine last loaded would lose b. The set must start from the
// file's current contents, and so must the remove, which takes out b and leaves c.
TEST_F(SettingsFileTest, ASetKeepsKeysAnotherWriterAddedMeanwhile)
{
    SettingsFile mine(path());
    SettingsFile theirs(path());
    mine.setString("a", "1");
    EXPECT_EQ(theirs.stringValue("a"), QString("1"));
    theirs.setString("b", "2");
    mine.setString("c", "3");
    EXPECT_EQ(mine.stringValue("b"), QString("2")) << "reads see the other writer's key";
    const SettingsFile fresh(path());
    EXPECT_EQ(fresh.keys(), (QStringList { "a", "b", "c" }));
    mine.remove("b");
    EXPECT_FALSE(theirs.contains("b"));
    EXPECT_TRUE(theirs.contains("c"));
}

TEST_F(SettingsFileTest, TwoProcessesWritingDifferentKeysAtOnceKeepBoth)
{
    const QString writer = QStringLiteral(SAYLOFT_TEST_HELPER_DIR "/defaults_writer");
    constexpr int count = 60;
    QProcess first;
    QProcess second;
    // start does not wait for the process to end, so both writers can run at the same time and
    // compete for the file.
    first.start(writer, { path(), "first", QString::number(count) });
    second.start(writer, { path(), "second", QString::number(count) });
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);

    const SettingsFile defaults(path());
    // With 60 keys from each process, 120 must be there. If one process wrote over a state it had
    // read before the other's write, keys would be missing.
    EXPECT_EQ(defaults.keys().size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(defaults.integerValue("first" + QString::number(i)), i);
        EXPECT_EQ(defaults.integerValue("second" + QString::number(i)), i);
    }
}

// The shared instance has to follow the environment at the time of the call. The key k is written
// under the outer home, so under the nested one standard() must not show it.
TEST(SettingsFileStandard, FollowsTheCurrentConfigHome)
{
    testing::TempHome home;
    SettingsFile& standard = SettingsFile::standard();
    EXPECT_EQ(standard.filePath(), home.configHome() + "/sayloft/defaults.json");
    EXPECT_EQ(&standard, &SettingsFile::standard());
    standard.setString("k", "v");
    EXPECT_TRUE(QFile::exists(home.configHome() + "/sayloft/defaults.json"));
    {
        testing::TempHome other;
        EXPECT_FALSE(SettingsFile::standard().contains("k"));
    }
}

// The XDG rules accept only absolute paths, so a relative value is treated like an empty one. Both
// must give .config under HOME, not a folder relative to the working directory.
TEST(XdgPaths, RelativeOrEmptyVariablesFallBackToHome)
{
    testing::TempHome home;
    EXPECT_EQ(xdg::configHome(), home.configHome());
    EXPECT_EQ(xdg::applicationSupport(), home.dataHome() + "/Sayloft");
    EXPECT_EQ(xdg::caches(), home.cacheHome() + "/com.sayloft");
    EXPECT_EQ(xdg::tempDir(), home.tempDir());
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(xdg::configHome(), QString::fromLocal8Bit(qgetenv("HOME")) + "/.config");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(xdg::configHome(), QString::fromLocal8Bit(qgetenv("HOME")) + "/.config");
}

TEST(XdgPaths, TheRuntimeFallbackInTheSharedTemporaryFolderIsUsedOnlyWhenOursAndPrivate)
{
    testing::TempHome home;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    // The user id in the name keeps users who share one temporary folder from claiming the same
    // path.
    const QString shared = home.tempDir() + "/sayloft-" + QString::number(::getuid());
    const QString own = home.cacheHome() + "/sayloft-runtime";
    // Uses lstat so that a link is examined itself and not the folder it points to. A path that
    // does not exist gives 0, which matches none of the expected modes.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0u;
    };

    EXPECT_EQ(xdg::runtimeDir(), shared);
    EXPECT_EQ(mode(shared), 0700u);

    ::chmod(QFile::encodeName(shared).constData(), 0777);
    EXPECT_EQ(xdg::runtimeDir(), shared) << "our own folder, opened to others, is closed again";
    EXPECT_EQ(mode(shared), 0700u);

    // A link planted in its place is not followed.
    ASSERT_TRUE(QDir(shared).removeRecursively());
    // The target is a real folder owned by the same user, so a check that followed the link would
    // accept it.
    ASSERT_TRUE(QDir().mkpath(home.root() + "/elsewhere"));
    ASSERT_EQ(::symlink(QFile::encodeName(home.root() + "/elsewhere").constData(), QFile::encodeName(shared).constData()), 0);
    // The shared place is refused, so the folder under the cache home is made and used, with the
    // same private mode.
    EXPECT_EQ(xdg::runtimeDir(), own);
    EXPECT_EQ(mode(own), 0700u);

    // Another user's folder of that name (only root can make one here).
    if (::getuid() == 0) {
        // unlink is enough because the path still holds the link. A folder with another owner then
        // takes its place and must be refused as the link was.
        ASSERT_EQ(::unlink(QFile::encodeName(shared).constData()), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        EXPECT_EQ(xdg::runtimeDir(), own);
    }

    // If the variable was unset at the start, the unsetenv above has already left it that way.
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
} // namespace sayloft

namespace sayloft {
namespace {

// Something exists at the path but cannot be read as a file. That differs from damaged content,
// which is moved aside and replaced: here the set must leave the folder in place and make no copy.
TEST(SettingsFileUnreadable, AFileThatCannotBeReadIsNeitherReplacedNorMovedAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    SettingsFile defaults(path);
    EXPECT_TRUE(defaults.keys().isEmpty());
    defaults.setBool("autoPaste", false);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(QFile::exists(path + SettingsFile::unreadableSuffix()));
}

// A blocking open of a FIFO for reading waits until someone opens it for writing, and nobody does
// here. Loading, reading and setting must each return, or the test hangs.
TEST(SettingsFileUnreadable, AFifoInThePlaceOfTheFileNeverHoldsTheCaller)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    SettingsFile defaults(path);
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_FALSE(defaults.boolValue("autoPaste").has_value());
    defaults.setBool("autoPaste", false);
    // A set that renamed a new file over the path would leave a regular file here.
    EXPECT_FALSE(QFileInfo(path).isFile()) << "left as it is";
}

} // namespace
} // namespace sayloft
