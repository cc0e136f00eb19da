/*
 * Holds the settings registry, settingKeys::all, against what the program really does with a
 * settings file. Each test that needs one builds a FreshLoad, which loads the services from an
 * empty temporary file; the values they report must equal the registered defaults, and the keys
 * they write must be registered with the right type. The last test checks that key names spelled
 * as constants in other classes appear in the registry. A new setting thus needs its registry
 * entry and, if a service loads it, a reader in freshReaders.
 */
#include "services/common/SettingsKeys.h"

#include "pipeline/DictationController.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/settings/LaunchKeys.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace sayloft {
namespace {

// Everything that loads from a settings file, loaded from a fresh one.
struct FreshLoad {
    // Members are built in the order they are declared, so the folder must come before the file in
    // it, and the file before the services that load from it. Destruction runs the other way,
    // which removes the folder last.
    QTemporaryDir dir;
    SettingsFile defaults { dir.filePath("defaults.json") };
    // The callback is empty, so whatever the settings report through it has no effect during a
    // test.
    AppSettings settings { defaults, [](bool) {} };
    CorrectionsDictionary dictionary { defaults };
    HistoryStore history { defaults };
};

using Reader = std::function<SettingKey::Default(FreshLoad&)>;

// Gives the readers one return type for text: the view is converted to the registry's variant of
// default values.
SettingKey::Default stored(std::string_view text) { return text; }

// What each key reads as after loading a fresh file, in the registry's terms: the stored form
// for strings, no value for what reads as empty or is made at first launch.
const std::map<std::string, Reader>& freshReaders()
{
    // The names must match the registry's spelling, because a key not found here is treated as one
    // that loading leaves unset. "useDictationEngine" is read straight from the file, so its
    // reader works only if loading has written a value.
    static const std::map<std::string, Reader> readers {
        { "cleanupLevel", [](FreshLoad& f) { return stored(rawValue(f.settings.cleanupLevel())); } },
        { "hotkey", [](FreshLoad& f) { return stored(rawValue(f.settings.hotkey())); } },
        { "recordingMode", [](FreshLoad& f) { return stored(rawValue(f.settings.recordingMode())); } },
        { "onboardingComplete", [](FreshLoad& f) -> SettingKey::Default { return f.settings.onboardingComplete(); } },
        { "onboardingFinished", [](FreshLoad& f) -> SettingKey::Default { return f.settings.onboardingFinished(); } },
        { "autoPaste", [](FreshLoad& f) -> SettingKey::Default { return f.settings.autoPaste(); } },
        { "useDictationEngine",
            [](FreshLoad& f) -> SettingKey::Default { return f.defaults.boolValue("useDictationEngine").value(); } },
        { "developerToolsVocabularyEnabled",
            [](FreshLoad& f) -> SettingKey::Default { return f.settings.developerToolsVocabularyEnabled(); } },
        { "betaUpload", [](FreshLoad& f) -> SettingKey::Default { return f.settings.betaUpload(); } },
        { "openAtLogin", [](FreshLoad& f) -> SettingKey::Default { return f.settings.openAtLogin(); } },
        { "deviceID",
            [](FreshLoad& f) -> SettingKey::Default {
                // The identifier differs from load to load, so it cannot be compared with a fixed
                // default. A readable one is reported as no value; anything else gives a text that
                // makes the comparison fail and names the cause.
                if (QUuid::fromString(f.settings.deviceID()).isNull())
                    return stored("not a new identifier");
                return {};
            } },
        { "dictationMicrophoneSelection",
            [](FreshLoad& f) -> SettingKey::Default {
                // stored takes a view, which does not keep its text alive. The static string
                // outlives the lambda, so the view is still valid when the test compares it; the
                // next call overwrites it.
                static std::string text;
                text = f.settings.microphoneSelection().storageString().toStdString();
                return stored(text);
            } },
        { "preferBuiltInMicForDictation",
            [](FreshLoad& f) -> SettingKey::Default {
                // This key is not read by itself: the reader asks whether the loaded microphone
                // choice is the built-in one and compares that answer with the registered default.
                return MicrophoneSelection::load(f.defaults) == MicrophoneSelection::builtIn();
            } },
        { "microphoneStartupHistory",
            [](FreshLoad& f) -> SettingKey::Default {
                // An empty history counts as no value. The text "samples" is no real setting; it
                // only shows up in the failure message, as "items" and "entries" do below.
                if (!f.settings.microphoneStartupHistory().samples.empty())
                    return stored("samples");
                return {};
            } },
        { "recentHistory",
            [](FreshLoad& f) -> SettingKey::Default {
                if (!f.history.items().empty())
                    return stored("items");
                return {};
            } },
        { "correctionsDictionary",
            [](FreshLoad& f) -> SettingKey::Default {
                if (!f.dictionary.entries().empty())
                    return stored("entries");
                return {};
            } },
        { "ZNQ.inputMonitoringConfirmed",
            [](FreshLoad& f) -> SettingKey::Default { return LaunchKeys::isTalkKeyListeningConfirmed(f.defaults); } },
    };
    return readers;
}

TEST(SettingsKeys, EachDefaultIsWhatAFreshSettingsFileLoadsAs)
{
    FreshLoad fresh;
    ASSERT_TRUE(fresh.dir.isValid());
    // Going through the registry rather than the readers means a newly registered key is checked
    // at once, by its reader or by being absent from the file.
    for (const SettingKey& entry : settingKeys::all) {
        SCOPED_TRACE(entry.name);
        const auto reader = freshReaders().find(entry.name);
        if (reader != freshReaders().end()) {
            EXPECT_EQ(reader->second(fresh), entry.fallback);
        } else {
            // Read outside the services (launch, relaunch, the Bluetooth notice): a fresh
            // start leaves them unset, so their readers see the default.
            EXPECT_FALSE(fresh.defaults.contains(entry.name));
        }
    }
}

TEST(SettingsKeys, WhatLoadingWritesHasTheRegisteredType)
{
    FreshLoad fresh;
    std::map<QString, SettingType> types;
    // emplace reports false when the name is already there, so this fills the type lookup and
    // catches a key registered twice in one step.
    for (const SettingKey& entry : settingKeys::all)
        EXPECT_TRUE(types.emplace(entry.name, entry.type).second) << entry.name << " is listed twice";

    const QStringList written = fresh.defaults.keys();
    // Without this, a load that wrote nothing would skip the loop and pass with no key checked.
    ASSERT_FALSE(written.isEmpty());
    for (const QString& key : written) {
        SCOPED_TRACE(key.toStdString());
        const auto type = types.find(key);
        // The check has to end the test here, since the switch below reads through the iterator.
        ASSERT_NE(type, types.end()) << "written but not registered";
        // The getters return optional values, so each check asks whether the key can be read as
        // its registered type. A stored false or 0 passes.
        switch (type->second) {
        case SettingType::boolean: EXPECT_TRUE(fresh.defaults.boolValue(key)); break;
        case SettingType::integer: EXPECT_TRUE(fresh.defaults.integerValue(key)); break;
        case SettingType::real: EXPECT_TRUE(fresh.defaults.doubleValue(key)); break;
        case SettingType::string: EXPECT_TRUE(fresh.defaults.stringValue(key)); break;
        case SettingType::array: EXPECT_TRUE(fresh.defaults.arrayValue(key)); break;
        case SettingType::data: EXPECT_TRUE(fresh.defaults.dataValue(key)); break;
        }
    }
}

TEST(SettingsKeys, NamesSpelledElsewhereAreRegistered)
{
    // These constants are separate spellings of registry names. A change on one side alone would
    // make a class read or write a key the registry does not know.
    std::set<std::string> names;
    for (const SettingKey& entry : settingKeys::all)
        names.insert(entry.name);
    for (const char* name : { LaunchKeys::resumeOnboarding, LaunchKeys::talkKeyListeningConfirmed,
             LaunchKeys::relaunchCount, LaunchKeys::lastRelaunchEpoch, DictationController::bluetoothNoticeKey })
        EXPECT_TRUE(names.contains(name)) << name;
}

} // namespace
} // namespace sayloft
