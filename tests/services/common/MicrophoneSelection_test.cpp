/*
 * Covers how a microphone choice is stored, loaded and matched to a connected device, and how the
 * start-up times of each device are remembered. A choice is saved as "built-in", "system" or
 * "device:" with an identifier; load() reads that string and turns to an older boolean key when it
 * is unusable. resolvedDeviceID() then looks for the choice among the current inputs.
 * MicrophoneStartupHistory keeps recent times per device, answers with their median and has a JSON
 * form of its own.
 */
#include "platform/SettingsFile.h"
#include "services/common/MicrophoneSelection.h"
#include "services/common/SettingsKeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sayloft;

namespace {

TEST(MicrophoneSelection, ParsesStorageStrings)
{
    struct Case {
        const char* text;
        std::optional<MicrophoneSelection> expected;
    };
    // Only the first "device:" is a prefix, and the rest is taken as it stands: "device:device:x"
    // names the device "device:x", and a leading space is kept. An empty identifier is no choice
    // at all. The words match by exact letter case, without trimming.
    const Case cases[] = {
        {"built-in", MicrophoneSelection::builtIn()},
        {"system", MicrophoneSelection::systemDefault()},
        {"device:abc", MicrophoneSelection::device("abc")},
        {"device: abc", MicrophoneSelection::device(" abc")},
        {"device:device:x", MicrophoneSelection::device("device:x")},
        {"device:", std::nullopt},
        {"Built-in", std::nullopt},
        {"System", std::nullopt},
        {"Device:abc", std::nullopt},
        {"", std::nullopt},
        {" system", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneSelection::fromStorageString(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MicrophoneSelection, StorageStringRoundTrips)
{
    for (const auto& selection : {MicrophoneSelection::builtIn(), MicrophoneSelection::systemDefault(),
                                  MicrophoneSelection::device("alsa_input.usb-Yeti"), MicrophoneSelection::device(" x ")}) {
        EXPECT_EQ(MicrophoneSelection::fromStorageString(selection.storageString()), selection)
            << selection.storageString().toStdString();
    }
    EXPECT_EQ(MicrophoneSelection::builtIn().storageString(), "built-in");
    EXPECT_EQ(MicrophoneSelection::systemDefault().storageString(), "system");
    EXPECT_EQ(MicrophoneSelection::device("abc").storageString(), "device:abc");
    // A default-constructed selection is a real choice, the built-in microphone, and not an empty
    // state.
    EXPECT_EQ(MicrophoneSelection(), MicrophoneSelection::builtIn());
}

TEST(MicrophoneSelection, DeviceIdentifiersCompareExactly)
{
    EXPECT_NE(MicrophoneSelection::device("Mic"), MicrophoneSelection::device("mic"));
    EXPECT_NE(std::hash<MicrophoneSelection>{}(MicrophoneSelection::builtIn()),
              std::hash<MicrophoneSelection>{}(MicrophoneSelection::systemDefault()));
}

class MicrophoneSelectionLoad : public ::testing::Test {
protected:
    // Writes the defaults file directly so the stored types are exactly the ones under test.
    SettingsFile defaultsWith(const QJsonObject& object)
    {
        const QString path = dir_.path() + "/defaults.json";
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(object).toJson());
        // Closing writes out the buffered bytes, so the SettingsFile built next finds the whole
        // file.
        file.close();
        return SettingsFile(path);
    }

    QTemporaryDir dir_;
};

TEST_F(MicrophoneSelectionLoad, MigratesTheOlderKeyOnlyWhenTheNewOneIsUnusable)
{
    struct Case {
        const char* name;
        QJsonObject stored;
        MicrophoneSelection expected;
    };
    const QString key = QString::fromLatin1(settingKeys::microphoneSelection.name);
    const QString legacy = QString::fromLatin1(settingKeys::preferBuiltInMic.name);
    // The new key wins if it holds a string that parses. Otherwise only a stored boolean false in
    // the older key selects the system default; true, a missing key, the number 0 and the string
    // "false" all lead to the built-in microphone.
    const Case cases[] = {
        {"nothing stored", {}, MicrophoneSelection::builtIn()},
        {"invalid new key, legacy false", {{key, "Built-in"}, {legacy, false}}, MicrophoneSelection::systemDefault()},
        {"invalid new key, legacy true", {{key, "device:"}, {legacy, true}}, MicrophoneSelection::builtIn()},
        {"invalid new key, legacy absent", {{key, "nonsense"}}, MicrophoneSelection::builtIn()},
        {"invalid new key, legacy as string", {{key, "nonsense"}, {legacy, "false"}}, MicrophoneSelection::builtIn()},
        {"legacy as number", {{legacy, 0}}, MicrophoneSelection::builtIn()},
        {"only legacy false", {{legacy, false}}, MicrophoneSelection::systemDefault()},
        {"valid new key wins over legacy false", {{key, "built-in"}, {legacy, false}}, MicrophoneSelection::builtIn()},
        {"valid device key wins", {{key, "device:usb-mic"}, {legacy, true}}, MicrophoneSelection::device("usb-mic")},
        {"new key not a string", {{key, 3}, {legacy, false}}, MicrophoneSelection::systemDefault()},
    };
    for (const auto& c : cases) {
        const SettingsFile defaults = defaultsWith(c.stored);
        EXPECT_EQ(MicrophoneSelection::load(defaults), c.expected) << c.name;
        EXPECT_EQ(defaults.contains(legacy), c.stored.contains(legacy)) << c.name << ": the older key is left alone";
    }
}

TEST(MicrophoneSelectionResolve, ChoosesTheDeviceWithoutFallingBackForExplicitChoices)
{
    // The last field marks the built-in input, which is found by this flag and not by its place in
    // the list.
    const MicrophoneInput usb{"usb", "USB Mic", false};
    const MicrophoneInput builtIn{"internal", "Built-in", true};
    const MicrophoneInput headset{"bt", "Headset", false};
    struct Case {
        const char* name;
        MicrophoneSelection selection;
        std::vector<MicrophoneInput> inputs;
        std::optional<QString> systemDefault;
        std::optional<QString> expected;
    };
    // Only the built-in choice falls back: first to the system default if it is among the inputs,
    // then to the first input, then to nothing. With usb and headset connected and the default
    // "gone", the result is usb. The system and device choices give their exact match or nothing,
    // so the caller has to handle an empty result even when other inputs are connected.
    const Case cases[] = {
        {"built-in not first", MicrophoneSelection::builtIn(), {usb, headset, builtIn}, QString("bt"), QString("internal")},
        {"no built-in, default listed", MicrophoneSelection::builtIn(), {usb, headset}, QString("bt"), QString("bt")},
        {"no built-in, default not listed", MicrophoneSelection::builtIn(), {usb, headset}, QString("gone"), QString("usb")},
        {"no built-in, no default", MicrophoneSelection::builtIn(), {usb, headset}, std::nullopt, QString("usb")},
        {"built-in, no inputs", MicrophoneSelection::builtIn(), {}, QString("bt"), std::nullopt},
        {"system with default", MicrophoneSelection::systemDefault(), {usb, builtIn}, QString("usb"), QString("usb")},
        {"system without default", MicrophoneSelection::systemDefault(), {usb, builtIn}, std::nullopt, std::nullopt},
        {"system default not listed", MicrophoneSelection::systemDefault(), {usb, builtIn}, QString("gone"), std::nullopt},
        {"device connected", MicrophoneSelection::device("usb"), {builtIn, usb}, QString("internal"), QString("usb")},
        {"device disconnected", MicrophoneSelection::device("usb"), {builtIn, headset}, QString("internal"), std::nullopt},
        {"device letter case differs", MicrophoneSelection::device("USB"), {builtIn, usb}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.selection.resolvedDeviceID(c.inputs, c.systemDefault), c.expected) << c.name;
}

TEST(MicrophoneStartupHistory, KeepsTheLastFiveTimesWithinRangePerDevice)
{
    MicrophoneStartupHistory history;
    // Times from 0 to 60000 count, both ends included. 60001 and -1 are dropped, and so is a time
    // without a device identifier.
    history.record(60000, "a");
    history.record(60001, "a");
    history.record(-1, "a");
    history.record(0, "a");
    history.record(100, "");
    EXPECT_EQ(history.samples, (std::map<QString, std::vector<int>>{{"a", {60000, 0}}}));

    history.samples = {{"a", {1, 2, 3, 4, 5}}, {"b", {9}}};
    // A sixth time pushes out the oldest, which stands at the front, and leaves the other device's
    // list alone.
    history.record(6, "a");
    EXPECT_EQ(history.samples.at("a"), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(history.samples.at("b"), (std::vector<int>{9}));
}

TEST(MicrophoneStartupHistory, ExpectsTheUpperMedian)
{
    struct Case {
        std::vector<int> times;
        std::optional<int> expected;
    };
    // The result is the element at index size / 2 of the sorted times. 300, 100, 200, 400 sort to
    // 100, 200, 300, 400, and index 2 holds 300; for 120 and 80, index 1 holds 120.
    const Case cases[] = {
        {{120, 80}, 120},
        {{300, 100, 200, 400}, 300},
        {{250}, 250},
        {{5, 1, 3}, 3},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        MicrophoneStartupHistory history;
        history.samples["mic"] = c.times;
        EXPECT_EQ(history.expectedMilliseconds(QString("mic")), c.expected);
        // The stored order is the age of the times, and record() drops from the front, so sorting
        // in place would make it discard the fastest time instead of the oldest.
        EXPECT_EQ(history.samples["mic"], c.times) << "the stored order is kept";
    }
    MicrophoneStartupHistory history;
    history.samples["mic"] = {1};
    EXPECT_EQ(history.expectedMilliseconds(QString("other")), std::nullopt);
    EXPECT_EQ(history.expectedMilliseconds(std::nullopt), std::nullopt);
}

TEST(MicrophoneStartupHistory, StoredFormRoundTripsAndRequiresSamples)
{
    MicrophoneStartupHistory history;
    history.samples = {{"alsa_input.pci", {412, 380, 455}}, {"bt", {60000}}};
    const auto decoded = MicrophoneStartupHistory::decode(history.encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, history);

    const QJsonObject root = QJsonDocument::fromJson(history.encoded()).object();
    EXPECT_EQ(root.keys(), QStringList{"samples"});

    struct Case {
        const char* json;
        bool decodes;
    };
    // Unknown members are ignored and samples may be empty, but it has to be there as an object of
    // lists of whole numbers. A single bad time, such as 1.5 or "412", fails the whole decode
    // instead of being skipped.
    const Case cases[] = {
        {R"({"samples":{"m":[1,2]},"extra":true})", true},
        {R"({"samples":{}})", true},
        {R"({"other":{}})", false},
        {R"({"samples":[1]})", false},
        {R"({"samples":{"m":[1.5]}})", false},
        {R"({"samples":{"m":["412"]}})", false},
        {R"({"samples":{"m":3}})", false},
        {R"([1,2])", false},
        {"not json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneStartupHistory::decode(QByteArray(c.json)).has_value(), c.decodes) << c.json;
}

TEST(MicrophoneReadiness, ComparesAllFields)
{
    EXPECT_EQ((MicrophoneReadiness{3, true, false}), (MicrophoneReadiness{3, true, false}));
    // Each unequal pair differs in one field, so a comparison that forgot that field would fail.
    EXPECT_NE((MicrophoneReadiness{3, true, false}), (MicrophoneReadiness{3, true, true}));
    EXPECT_NE((MicrophoneReadiness{3, true, false}), (MicrophoneReadiness{4, true, false}));
}

} // namespace
