/*
 * Runs AppSettings against a real settings file in a temporary directory and checks both what its
 * getters report and the JSON left on disk. Loading replaces a value it cannot use with a default
 * and, for some keys, also writes that default back. Setters such as setCleanupLevel() store even
 * an equal value but signal only a change, while the start-up history follows rules of its own. A
 * callback that records the requested states takes the place of the real login item.
 */
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sayloft {
namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    AppSettingsTest() : defaults(dir.filePath("defaults.json")) {}

    // Each call builds a new AppSettings on the same settings file, which acts as another launch
    // of the program. The callback captures the fixture, so the object must not outlive the test.
    std::unique_ptr<AppSettings> load()
    {
        return std::make_unique<AppSettings>(defaults, [this](bool on) { applied.push_back(on); });
    }
    // The stored JSON value of a key (undefined when absent).
    QJsonValue stored(const char* key) const
    {
        // Reads the file itself and not through defaults, so a test sees what reached the disk and
        // with which JSON type. A file that cannot be opened looks the same as an absent key.
        QFile f(defaults.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return QJsonValue(QJsonValue::Undefined);
        return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(key));
    }

    // Has to come before defaults, whose initialiser asks it for a path; members are built in the
    // order of declaration, not in that of the initialiser list.
    QTemporaryDir dir;
    SettingsFile defaults;
    std::vector<bool> applied;
};

TEST_F(AppSettingsTest, FirstLaunchWritesExactlyTheRepairedKeys)
{
    auto settings = load();
    EXPECT_EQ(settings->cleanupLevel(), CleanupLevel::light);
    EXPECT_EQ(settings->hotkey(), HotkeyChoice::rightControl) << "right Alt is AltGr on most layouts";
    EXPECT_EQ(settings->recordingMode(), RecordingMode::hold);
    EXPECT_FALSE(settings->onboardingComplete());
    EXPECT_FALSE(settings->onboardingFinished());
    EXPECT_TRUE(settings->autoPaste());
    EXPECT_FALSE(settings->developerToolsVocabularyEnabled());
    EXPECT_TRUE(settings->betaUpload());
    EXPECT_TRUE(settings->openAtLogin());
    EXPECT_EQ(settings->microphoneSelection(), MicrophoneSelection::builtIn());
    EXPECT_TRUE(settings->microphoneStartupHistory().samples.empty());

    // The other settings, such as hotkey, recordingMode and autoPaste, have their defaults in
    // memory only and appear in the file once a setter stores them.
    EXPECT_EQ(defaults.keys(), (QStringList { "betaUpload", "cleanupLevel", "deviceID", "dictationMicrophoneSelection",
                                   "openAtLogin", "useDictationEngine" }));
    EXPECT_EQ(stored("cleanupLevel"), QJsonValue("light"));
    EXPECT_EQ(stored("dictationMicrophoneSelection"), QJsonValue("built-in"));
    EXPECT_EQ(stored("useDictationEngine"), QJsonValue(false));
    EXPECT_EQ(stored("betaUpload"), QJsonValue(true));
    EXPECT_EQ(stored("openAtLogin"), QJsonValue(true));
    const QString id = settings->deviceID();
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    // Upper case is part of the stored form and is checked apart from validity, because QUuid
    // parses either case.
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(stored("deviceID"), QJsonValue(id));
    EXPECT_TRUE(applied.empty()) << "loading never touches the login item";

    EXPECT_EQ(load()->deviceID(), id) << "a second launch keeps the device identifier";
}

// One stored value, what it loads as, and what the store holds afterwards.
struct LoadCase {
    const char* name;
    const char* key;
    QJsonValue storedValue;
    // A predicate and not an expected value, since the rows read getters of different types.
    std::function<bool(const AppSettings&)> loadsAs;
    QJsonValue storedAfter; // Undefined: key absent afterwards
};

TEST_F(AppSettingsTest, StoredValuesLoadMigrateAndRepairAsATable)
{
    const QJsonValue absent(QJsonValue::Undefined);
    // The keys fall into two groups. cleanupLevel, betaUpload, openAtLogin and the microphone
    // choice are repaired on disk: "no" for betaUpload loads as true and is stored as true.
    // hotkey, recordingMode, autoPaste and the onboarding flags only fall back in memory:
    // "leftShift" loads as rightControl but stays in the file. Types are strict, so the number 1
    // is not true and the string "false" is not false. The engine switch is stored as false
    // whatever it was, and its row checks only the file.
    const std::vector<LoadCase> cases = {
        { "medium becomes format", "cleanupLevel", "medium",
            [](const AppSettings& s) { return s.cleanupLevel() == CleanupLevel::format; }, "format" },
        { "capital L is not light", "cleanupLevel", "Light",
            [](const AppSettings& s) { return s.cleanupLevel() == CleanupLevel::light; }, "light" },
        { "none stays", "cleanupLevel", "none",
            [](const AppSettings& s) { return s.cleanupLevel() == CleanupLevel::none; }, "none" },
        { "level of the wrong type", "cleanupLevel", 2,
            [](const AppSettings& s) { return s.cleanupLevel() == CleanupLevel::light; }, "light" },
        { "known hotkey", "hotkey", "rightControl",
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; }, "rightControl" },
        { "fn stays chosen", "hotkey", "fn",
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::fn; }, "fn" },
        { "right Alt stays chosen", "hotkey", "rightOption",
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightAlt; }, "rightOption" },
        { "unknown hotkey stays stored", "hotkey", "leftShift",
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; }, "leftShift" },
        { "empty hotkey", "hotkey", "",
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; }, "" },
        { "hotkey of the wrong type", "hotkey", 1,
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; }, 1 },
        { "hotkey as a list", "hotkey", QJsonArray { "rightOption" },
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; }, QJsonArray { "rightOption" } },
        { "hotkey stored as data", "hotkey", QJsonObject { { "$data", "cmlnaHRPcHRpb24=" } },
            [](const AppSettings& s) { return s.hotkey() == HotkeyChoice::rightControl; },
            QJsonObject { { "$data", "cmlnaHRPcHRpb24=" } } },
        { "toggle", "recordingMode", "toggle",
            [](const AppSettings& s) { return s.recordingMode() == RecordingMode::toggle; }, "toggle" },
        { "Toggle is hold", "recordingMode", "Toggle",
            [](const AppSettings& s) { return s.recordingMode() == RecordingMode::hold; }, "Toggle" },
        { "autoPaste false", "autoPaste", false, [](const AppSettings& s) { return !s.autoPaste(); }, false },
        { "autoPaste as a string", "autoPaste", "false", [](const AppSettings& s) { return s.autoPaste(); }, "false" },
        { "onboarding done", "onboardingComplete", true,
            [](const AppSettings& s) { return s.onboardingComplete(); }, true },
        { "onboarding as a number", "onboardingFinished", 1,
            [](const AppSettings& s) { return !s.onboardingFinished(); }, 1 },
        { "developer vocabulary on", "developerToolsVocabularyEnabled", true,
            [](const AppSettings& s) { return s.developerToolsVocabularyEnabled(); }, true },
        { "betaUpload false kept", "betaUpload", false, [](const AppSettings& s) { return !s.betaUpload(); }, false },
        { "betaUpload as a string", "betaUpload", "no", [](const AppSettings& s) { return s.betaUpload(); }, true },
        { "openAtLogin false kept", "openAtLogin", false, [](const AppSettings& s) { return !s.openAtLogin(); }, false },
        { "openAtLogin as a number", "openAtLogin", 0, [](const AppSettings& s) { return s.openAtLogin(); }, true },
        { "engine switch stored as off", "useDictationEngine", true, [](const AppSettings&) { return true; }, false },
        { "device microphone", "dictationMicrophoneSelection", "device:alsa_input.usb-mic",
            [](const AppSettings& s) { return s.microphoneSelection() == MicrophoneSelection::device("alsa_input.usb-mic"); },
            "device:alsa_input.usb-mic" },
        { "unreadable microphone", "dictationMicrophoneSelection", "usb",
            [](const AppSettings& s) { return s.microphoneSelection() == MicrophoneSelection::builtIn(); }, "built-in" },
        { "stored device id kept", "deviceID", "my-device",
            [](const AppSettings& s) { return s.deviceID() == "my-device"; }, "my-device" },
        { "older microphone key", "preferBuiltInMicForDictation", false,
            [](const AppSettings& s) { return s.microphoneSelection() == MicrophoneSelection::systemDefault(); }, false },
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is replaced without going through defaults, which load() then uses again, so
        // these cases rely on SettingsFile picking up the new content. Starting over also keeps
        // keys repaired in one row out of the next.
        QFile::remove(defaults.filePath());
        // Only the key under test is present, so the other settings take their defaults.
        QJsonObject object { { QLatin1String(c.key), c.storedValue } };
        QFile f(defaults.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(object).toJson());
        // The file has to be closed before load(), or part of the text could still sit in the
        // buffer.
        f.close();

        const auto settings = load();
        EXPECT_TRUE(c.loadsAs(*settings));
        EXPECT_EQ(stored(c.key), c.storedAfter);
    }
    // The older microphone key (the last case) leads to the new key being written.
    EXPECT_EQ(stored("dictationMicrophoneSelection"), QJsonValue("system"));
}

TEST_F(AppSettingsTest, StartupHistoryLoadsAndUndecodableDataStaysUntilReplaced)
{
    MicrophoneStartupHistory history;
    history.record(400, "mic");
    defaults.setData("microphoneStartupHistory", history.encoded());
    EXPECT_EQ(load()->microphoneStartupHistory(), history);

    // Bytes that do not decode give an empty history, but loading leaves them in place; a recorded
    // time later overwrites them.
    defaults.setData("microphoneStartupHistory", "not json");
    auto settings = load();
    EXPECT_TRUE(settings->microphoneStartupHistory().samples.empty());
    EXPECT_EQ(defaults.dataValue("microphoneStartupHistory"), QByteArray("not json"));

    QSignalSpy spy(settings.get(), &AppSettings::microphoneStartupHistoryChanged);
    settings->recordMicrophoneStartup(99999, "mic"); // out of range: ignored, observers told anyway
    EXPECT_EQ(spy.count(), 1);
    settings->recordMicrophoneStartup(350, "mic");
    EXPECT_EQ(spy.count(), 2);
    // The old bytes gave no samples and 99999 is above the limit of 60000, so 350 is the only time
    // stored.
    const auto saved = MicrophoneStartupHistory::decode(*defaults.dataValue("microphoneStartupHistory"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->samples.at("mic"), std::vector<int> { 350 });
}

TEST_F(AppSettingsTest, EqualValuesNotifyNobodyButAreWrittenAgain)
{
    auto settings = load();
    QSignalSpy level(settings.get(), &AppSettings::cleanupLevelChanged);
    QSignalSpy paste(settings.get(), &AppSettings::autoPasteChanged);
    QSignalSpy mic(settings.get(), &AppSettings::microphoneSelectionChanged);

    // The key is removed while the object still holds light. Setting light again is then no change
    // for observers, and finding the key back in the file proves that the setter wrote it.
    defaults.remove("cleanupLevel");
    settings->setCleanupLevel(CleanupLevel::light);
    EXPECT_EQ(level.count(), 0);
    EXPECT_EQ(stored("cleanupLevel"), QJsonValue("light"));

    // True is the default that loading left unwritten, so this equal value puts the key into the
    // file for the first time.
    settings->setAutoPaste(true);
    EXPECT_EQ(paste.count(), 0);
    EXPECT_EQ(stored("autoPaste"), QJsonValue(true));

    settings->setMicrophoneSelection(MicrophoneSelection::builtIn());
    EXPECT_EQ(mic.count(), 0);

    // Now each value differs from the one held, so each setter signals once and the file follows.
    settings->setCleanupLevel(CleanupLevel::format);
    settings->setAutoPaste(false);
    settings->setMicrophoneSelection(MicrophoneSelection::device("usb"));
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(paste.count(), 1);
    EXPECT_EQ(mic.count(), 1);
    EXPECT_EQ(stored("cleanupLevel"), QJsonValue("format"));
    EXPECT_EQ(stored("autoPaste"), QJsonValue(false));
    EXPECT_EQ(stored("dictationMicrophoneSelection"), QJsonValue("device:usb"));
}

TEST_F(AppSettingsTest, SettersWriteRawStringsAndOpenAtLoginAppliesTheLoginItemEveryTime)
{
    auto settings = load();
    QSignalSpy spy(settings.get(), &AppSettings::openAtLoginChanged);
    settings->setHotkey(HotkeyChoice::rightSuper);
    settings->setRecordingMode(RecordingMode::toggle);
    // The stored names differ from the enumerators: rightSuper is saved as "rightCommand", just as
    // rightAlt is as "rightOption". Deriving them from the enumerator names would make saved
    // choices unreadable.
    EXPECT_EQ(stored("hotkey"), QJsonValue("rightCommand"));
    EXPECT_EQ(stored("recordingMode"), QJsonValue("toggle"));

    // True is already the current value, so the first call sends no signal but still applies the
    // login item. The second call does both, which leaves two entries in applied and one signal.
    settings->setOpenAtLogin(true);
    settings->setOpenAtLogin(false);
    EXPECT_EQ(applied, (std::vector<bool> { true, false }));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(stored("openAtLogin"), QJsonValue(false));
}

TEST_F(AppSettingsTest, TheHistorySetterChangesOnlyTheProperty)
{
    auto settings = load();
    QSignalSpy spy(settings.get(), &AppSettings::microphoneStartupHistoryChanged);
    MicrophoneStartupHistory history;
    history.record(300, "mic");
    // This setter updates memory and signals a change, and the equal second call stays silent.
    // Neither writes the file; storing is left to recordMicrophoneStartup().
    settings->setMicrophoneStartupHistory(history);
    settings->setMicrophoneStartupHistory(history);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(defaults.contains("microphoneStartupHistory"));
}

TEST(CleanupLevelRaw, MatchesExactlyAndOffersThreeLevels)
{
    // medium still has to parse so that loading can recognise it in older settings and turn it
    // into format.
    EXPECT_EQ(cleanupLevelFromRaw("medium"), CleanupLevel::medium);
    EXPECT_EQ(cleanupLevelFromRaw("Light"), std::nullopt);
    EXPECT_EQ(cleanupLevelFromRaw(""), std::nullopt);
    // The raw names none, light, medium and format are all known, so this list of three is shorter
    // than the set of values that parse.
    EXPECT_EQ(allCleanupLevels.size(), 3u);
    // Every offered level has to survive the way to its raw string and back, or a choice saved by
    // the setter would be lost at the next load.
    for (CleanupLevel level : allCleanupLevels)
        EXPECT_EQ(cleanupLevelFromRaw(rawValue(level)), level);
    EXPECT_EQ(recordingModeFromRaw("toggle"), RecordingMode::toggle);
    EXPECT_EQ(recordingModeFromRaw("HOLD"), std::nullopt);
}

} // namespace
} // namespace sayloft
