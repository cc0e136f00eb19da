// The Speed tab's phrases and the General tab's microphone and key options, as tables.
#include "ui/settings/SettingsGeneralModel.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SpeedTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sayloft {
namespace {

namespace M = SettingsGeneralModel;

// Checks the functions that turn plain values into the texts and choices of the settings pages,
// with no window involved. Latencies, counts and ratios go in as numbers and come back as phrases.
// Connected microphones, the system default, the stored choice and recorded start-up times go in
// together and come back as an ordered option list, a status line and captions. Rules with bounds
// or combinations are laid out as rows holding inputs and expected results, so a new case is a new
// row.
TEST(SpeedTexts, LatencyPhraseAtEveryBound)
{
    // Rows sit close to the bounds, and a value exactly on a bound takes the next phrase: 0.5 is
    // already "less than a second". 0.3333 and 0.3334 lie on either side of one third. From 1.5 up
    // the phrase is the rounded number of whole seconds, so 2.4999 gives 2 and 2.5 gives 3.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "less than a quarter of a second" },
        { 0.2499, "less than a quarter of a second" },
        { 0.25, "less than a third of a second" },
        { 0.3333, "less than a third of a second" },
        { 0.3334, "less than half a second" },
        { 0.5, "less than a second" },
        { 0.9999, "less than a second" },
        { 1.0, "about a second" },
        { 1.4999, "about a second" },
        { 1.5, "about 2 seconds" },
        { 2.4999, "about 2 seconds" },
        { 2.5, "about 3 seconds" },
        { 3.6, "about 4 seconds" },
        { 7.4, "about 7 seconds" },
        { 7.5, "about 8 seconds" }, // halves away from zero
        { std::numeric_limits<double>::infinity(), "about 3 seconds" }, // never a huge or undefined number
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SpeedTexts::latencyPhrase(seconds).toStdString(), text) << seconds;
}

TEST(SpeedTexts, ExactAverageBenchmarkCountAndSpeed)
{
    // The input is in seconds and the text in whole milliseconds: 0.4567 s is 456.7 ms, shown as
    // 457.
    EXPECT_EQ(SpeedTexts::exactLatencyText(0.4567), "Exact average: 457 ms");
    // Half a millisecond rounds up to 1, while a true zero in the next check stays 0.
    EXPECT_EQ(SpeedTexts::exactLatencyText(0.0005), "Exact average: 1 ms");
    EXPECT_EQ(SpeedTexts::exactLatencyText(0.0), "Exact average: 0 ms");
    EXPECT_EQ(SpeedTexts::typingBenchmarkText(40), "Average typing benchmark: 40 WPM");
    EXPECT_EQ(SpeedTexts::typingBenchmarkText(40.5), "Average typing benchmark: 41 WPM");
    EXPECT_EQ(SpeedTexts::dictationCountText(1), "1 dictation");
    EXPECT_EQ(SpeedTexts::dictationCountText(2), "2 dictations");
    EXPECT_EQ(SpeedTexts::dictationCountText(12), "12 dictations");
    // The ratio keeps exactly one decimal, so a whole 3.0 does not shrink to 3 and 3.24 loses its
    // last digit.
    EXPECT_EQ(SpeedTexts::timesFasterText(3.0), QString::fromUtf8("3.0\u00D7 as fast"));
    EXPECT_EQ(SpeedTexts::timesFasterText(3.24), QString::fromUtf8("3.2\u00D7 as fast"));
}

// Records the times in the order given, all under one microphone id. A time is found again only
// through that id, which is why the tests can tell whose start-up time an option shows.
MicrophoneStartupHistory historyWith(const QString& key, std::initializer_list<int> times)
{
    MicrophoneStartupHistory history;
    for (int ms : times)
        history.record(ms, key);
    return history;
}

TEST(SettingsGeneralModel, MicrophoneOptionsAndStatus)
{
    const MicrophoneInput builtIn { "alsa_input.pci-analog", "Built-in Audio Analog Stereo", true };
    const MicrophoneInput usb { "alsa_input.usb-mic", "USB Microphone", false };
    const auto noTimes = MicrophoneStartupHistory {};
    // The times are given unsorted; in order they are 120, 200, 300, and the middle one is what
    // the options show as ~200 ms.
    const auto builtInTimes = historyWith(builtIn.id, { 120, 300, 200 }); // upper median 200

    // One desktop situation. An empty systemID means the system has no default microphone, and
    // texts lists the expected options from top to bottom.
    struct Case {
        const char* name;
        std::vector<MicrophoneInput> inputs;
        std::optional<QString> systemID;
        MicrophoneSelection selection;
        MicrophoneStartupHistory history;
        std::vector<QString> texts;
        QString status;
    };
    // The option order is fixed: the built-in choice if such an input exists, the system default,
    // each connected device, then a stored device that is not connected. Times follow the device
    // behind an option. With the built-in input as system default, three options show 200 ms; with
    // only the USB microphone present, the recorded built-in time appears nowhere.
    const Case cases[] = {
        { "no recorded start: no option shows a time", { builtIn, usb }, usb.id, MicrophoneSelection::builtIn(), noTimes,
            { "Built-in microphone (recommended)", "System default microphone", "Built-in Audio Analog Stereo", "USB Microphone" },
            SettingsTexts::startupTimesExplained },
        { "built-in as the system default: both show its time", { builtIn, usb }, builtIn.id, MicrophoneSelection::builtIn(),
            builtInTimes,
            { "Built-in microphone (recommended), ~200 ms startup", "System default microphone, ~200 ms startup",
                "Built-in Audio Analog Stereo, ~200 ms startup", "USB Microphone" },
            SettingsTexts::startupTimesExplained },
        { "an unplugged stored device is offered last and named disconnected", { builtIn }, builtIn.id,
            MicrophoneSelection::device(usb.id), noTimes,
            { "Built-in microphone (recommended)", "System default microphone", "Built-in Audio Analog Stereo",
                "Selected microphone (disconnected)" },
            SettingsTexts::reconnectMicrophone },
        { "no microphone at all, device stored: no built-in choice", {}, std::nullopt, MicrophoneSelection::device(usb.id), noTimes,
            { "System default microphone", "Selected microphone (disconnected)" }, SettingsTexts::reconnectMicrophone },
        { "no built-in input with built-in stored: shown as the system default it records from", { usb }, usb.id,
            MicrophoneSelection::builtIn(), builtInTimes, { "System default microphone", "USB Microphone" },
            SettingsTexts::startupTimesExplained },
        { "system default chosen with no built-in: the start-up text", { usb }, usb.id, MicrophoneSelection::systemDefault(),
            noTimes, { "System default microphone", "USB Microphone" }, SettingsTexts::startupTimesExplained },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto options = M::microphoneOptions(c.inputs, c.systemID, c.selection, c.history);
        std::vector<QString> texts;
        for (const auto& option : options)
            texts.push_back(option.text);
        // Comparing whole vectors checks order and count too, so an extra or misplaced option
        // fails the row.
        EXPECT_EQ(texts, c.texts);
        // What the stored choice shows as is always among the options, so the picker can show it.
        const MicrophoneSelection shown = M::shownMicrophone(c.inputs, c.selection);
        EXPECT_TRUE(std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.selection == shown; }));
        // The reconnect text belongs to a stored device that is not connected. A stored built-in
        // choice without a built-in input still gets the start-up text.
        EXPECT_EQ(M::microphoneStatusText(c.inputs, c.selection), c.status);
        // Texts about a built-in microphone only where there is one; never another platform's earbuds.
        const bool hasBuiltIn = M::builtInMicrophoneID(c.inputs).has_value();
        // The search is case-sensitive, so only the lower-case wording inside a sentence counts,
        // and it must be there exactly when an input is marked built-in.
        EXPECT_EQ(M::microphoneCaption(c.inputs).contains("built-in"), hasBuiltIn);
        EXPECT_EQ(M::microphoneHelp(c.inputs).contains("built-in"), hasBuiltIn);
        EXPECT_FALSE(M::microphoneCaption(c.inputs).contains("AirPods"));
    }
}

TEST(SettingsGeneralModel, TalkKeysThisDesktopCanListenFor)
{
    // Reduces the options to their keys and keeps their order, so the comparisons below also fix
    // the order in the picker.
    const auto keysOf = [](HotkeyChoice current) {
        std::vector<HotkeyChoice> keys;
        for (const auto& option : M::hotkeyOptions(current))
            keys.push_back(option.key);
        return keys;
    };
    const std::vector<HotkeyChoice> rightHand { HotkeyChoice::rightAlt, HotkeyChoice::rightSuper, HotkeyChoice::rightControl };
    // The list is the same whichever of the offered keys is current; only a stored key outside it
    // adds an entry.
    EXPECT_EQ(keysOf(HotkeyChoice::rightControl), rightHand);
    EXPECT_EQ(keysOf(HotkeyChoice::rightAlt), rightHand);
    // A stored Fn stays visible (as unusable) rather than silently showing another key.
    auto withFn = rightHand;
    withFn.push_back(HotkeyChoice::fn);
    EXPECT_EQ(keysOf(HotkeyChoice::fn), withFn);
    EXPECT_EQ(M::hotkeyOptions(HotkeyChoice::fn).back().text, SettingsTexts::fnUnavailable);
    EXPECT_EQ(M::hotkeyPickerTitle(RecordingMode::hold), "Hold this key to talk");
    EXPECT_EQ(M::hotkeyPickerTitle(RecordingMode::toggle), "Tap this key to start and stop");
}

TEST(SettingsGeneralModel, AutoPasteWarningAsksTheCheapCheckFirstAndStops)
{
    struct Case {
        bool autoPaste, post, accessibility, warns;
        int accessibilityAsked;
    };
    // The second row has accessibility missing too, but the granted post check already settles the
    // answer, so accessibility is not asked. The warning needs auto-paste on and both checks
    // failing.
    const Case cases[] = {
        { false, false, false, false, 0 },
        { true, true, false, false, 0 },
        { true, false, true, false, 1 },
        { true, false, false, true, 1 },
    };
    for (const auto& c : cases) {
        int asked = 0;
        // The checks are passed as callables so that the function decides whether to run them. The
        // second one counts its calls, which shows an early stop that the returned value alone
        // would not.
        EXPECT_EQ(M::showsAutoPasteWarning(c.autoPaste, [&] { return c.post; }, [&] { ++asked; return c.accessibility; }), c.warns);
        EXPECT_EQ(asked, c.accessibilityAsked);
    }
    EXPECT_EQ(M::autoPasteHelp(false), SettingsTexts::autoPasteOffHelp);
}

} // namespace
} // namespace sayloft
