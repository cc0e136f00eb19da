/*
 * Checks hudPhase(), which turns a DictationStatus and the microphone's readiness into the phase
 * to show, or into nothing when the indicator should hide. A message status is told apart by its
 * text alone, so the table probes how strictly each text is matched. The second test ties the
 * short marks used for matching to the full texts they must be found in. The last one pins down
 * phase equality, which the table itself relies on and which decides whether a new phase counts as
 * a change.
 */
#include "ui/indicator/RecordingIndicatorPhase.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Kind = RecordingIndicatorPhase::Kind;

// One row of the table: the two inputs of hudPhase() and its answer. All rows run through the same
// EXPECT lines, so name is what tells in a failure message which row went wrong.
struct PhaseCase {
    const char* name;
    DictationStatus status;
    bool microphoneReady;
    std::optional<RecordingIndicatorPhase> expected; // nothing: hide
};

// A default-constructed optional is empty, which is how hudPhase() says that nothing should be
// shown.
const std::optional<RecordingIndicatorPhase> hidden;

// Readiness splits the recording status: ready gives recording, not ready gives starting. Idle and
// transcribing are each listed with both values and give the same answer for both.
TEST(RecordingIndicatorPhaseTest, StatusAndReadinessGiveThePhaseOrHide)
{
    // Both texts hold a device name, so neither can be matched as a whole. In the first the fixed
    // words come before the name; the second opens with the name, so it has to be recognised by
    // what follows it.
    const QString usingBuiltIn = QStringLiteral("Using this computer's mic \u2014 Jabra Elite wakes slowly");
    const QString needsSecond = QStringLiteral("AirPods Pro needs a second \u2014 hold, then speak");
    // Paste keys win over a microphone notice: noMicrophoneAudio with " Ctrl+V" added still begins
    // like a notice but must give pasteHint, so they have to be looked for first. They count
    // anywhere in the text, while typing and noWords must match whole, where even one trailing
    // space or word hides them. Case matters too, as "press ctrl+v" shows. A message that matches
    // nothing, the empty one included, hides the indicator.
    const PhaseCase cases[] = {
        { "idle", DictationStatus::idle(), true, hidden },
        { "idle before the microphone", DictationStatus::idle(), false, hidden },
        { "recording, microphone ready", DictationStatus::recording(), true, RecordingIndicatorPhase::of(Kind::recording) },
        { "recording, microphone starting", DictationStatus::recording(), false, RecordingIndicatorPhase::of(Kind::starting) },
        { "transcribing", DictationStatus::transcribing(), false, RecordingIndicatorPhase::of(Kind::transcribing) },
        { "transcribing, ready", DictationStatus::transcribing(), true, RecordingIndicatorPhase::of(Kind::transcribing) },
        { "copied flash", DictationStatus::message(DictationTexts::copied), true, RecordingIndicatorPhase::of(Kind::pasteHint) },
        { "paste keys anywhere", DictationStatus::message("use Ctrl+V"), false, RecordingIndicatorPhase::of(Kind::pasteHint) },
        { "paste keys before a microphone notice",
            DictationStatus::message(DictationTexts::noMicrophoneAudio + " Ctrl+V"), false,
            RecordingIndicatorPhase::of(Kind::pasteHint) },
        { "paste keys in other case", DictationStatus::message("press ctrl+v"), false, hidden },
        { "typing", DictationStatus::message(DictationTexts::typing), false, RecordingIndicatorPhase::of(Kind::typing) },
        { "typing with a trailing space", DictationStatus::message(DictationTexts::typing + " "), false, hidden },
        { "typing with three dots", DictationStatus::message("Typing it out..."), false, hidden },
        { "built-in microphone notice", DictationStatus::message(usingBuiltIn), false, RecordingIndicatorPhase::notice(usingBuiltIn) },
        { "built-in notice not at the start", DictationStatus::message(" " + usingBuiltIn), false, hidden },
        { "slow microphone notice", DictationStatus::message(needsSecond), false, RecordingIndicatorPhase::notice(needsSecond) },
        { "selected microphone unavailable", DictationStatus::message(DictationTexts::selectedMicrophoneUnavailable),
            false, RecordingIndicatorPhase::notice(DictationTexts::selectedMicrophoneUnavailable) },
        { "no microphone audio", DictationStatus::message(DictationTexts::noMicrophoneAudio), true,
            RecordingIndicatorPhase::notice(DictationTexts::noMicrophoneAudio) },
        { "no microphone audio in lower case", DictationStatus::message("no microphone audio."), true, hidden },
        // A missing or lost microphone is told where the user looks while dictating.
        { "couldn't reach the microphone", DictationStatus::message(DictationTexts::microphoneUnreachable), false,
            RecordingIndicatorPhase::notice(DictationTexts::microphoneUnreachable) },
        { "microphone disconnected", DictationStatus::message(DictationTexts::microphoneDisconnected), false,
            RecordingIndicatorPhase::notice(DictationTexts::microphoneDisconnected) },
        { "microphone muted", DictationStatus::message(DictationTexts::microphoneMuted), false,
            RecordingIndicatorPhase::notice(DictationTexts::microphoneMuted) },
        { "microphone at zero volume", DictationStatus::message(DictationTexts::microphoneAtZeroVolume), false,
            RecordingIndicatorPhase::notice(DictationTexts::microphoneAtZeroVolume) },
        // A dictation that heard nothing says so where the user was looking.
        { "no words", DictationStatus::message(DictationTexts::noWords), false,
            RecordingIndicatorPhase::notice(DictationTexts::noWords) },
        { "no words with more after it", DictationStatus::message(DictationTexts::noWords + " now"), false, hidden },
        { "stuck", DictationStatus::message(DictationTexts::stuck), false, hidden },
        { "empty message", DictationStatus::message({}), false, hidden },
    };
    for (const auto& c : cases) {
        const auto phase = hudPhase(c.status, c.microphoneReady);
        EXPECT_EQ(phase.has_value(), c.expected.has_value()) << c.name;
        // EXPECT_EQ does not stop the loop, so both optionals are tested before they are
        // dereferenced; reading an empty one would be undefined. A row where only one side has a
        // value has already failed on the line above.
        if (phase && c.expected) {
            EXPECT_TRUE(*phase == *c.expected) << c.name;
            // Phase equality accepts a composed and a decomposed accent as the same text. This
            // compares the strings unit by unit, so the notice must carry the message unaltered.
            EXPECT_EQ(phase->text, c.expected->text) << c.name; // a notice carries the whole text
        }
    }
}

TEST(RecordingIndicatorPhaseTest, TheFlashesTheIndicatorLooksForCarryTheirMarks)
{
    // The marks are separate constants: if a flash is reworded, this says so.
    EXPECT_TRUE(DictationTexts::copied.contains(DictationTexts::pasteKeys));
    // The marks from here on must open their texts, while the paste keys above may stand anywhere.
    // That mirrors how hudPhase() treats them: a space put before the built-in microphone notice
    // is enough to hide it. typing and noWords need no line here, since they are matched whole.
    EXPECT_TRUE(DictationTexts::selectedMicrophoneUnavailable.startsWith(DictationTexts::selectedMicrophoneUnavailableStart));
    EXPECT_TRUE(DictationTexts::noMicrophoneAudio.startsWith(DictationTexts::noMicrophoneAudioStart));
    EXPECT_TRUE(DictationTexts::microphoneUnreachable.startsWith(DictationTexts::microphoneUnreachableStart));
    EXPECT_TRUE(DictationTexts::microphoneDisconnected.startsWith(DictationTexts::microphoneDisconnectedStart));
    EXPECT_TRUE(DictationTexts::microphoneMuted.startsWith(DictationTexts::microphoneMutedStart));
    EXPECT_TRUE(DictationTexts::microphoneAtZeroVolume.startsWith(DictationTexts::microphoneAtZeroVolumeStart));
}

TEST(RecordingIndicatorPhaseTest, EqualityIsTheCaseAndForANoticeItsText)
{
    const QString warning = DictationTexts::noMicrophoneAudio;
    EXPECT_TRUE(RecordingIndicatorPhase::notice(warning) == RecordingIndicatorPhase::notice(warning));
    // The text of a notice is compared with its case and its spaces, so neither an upper-case copy
    // nor one with a trailing space is equal.
    EXPECT_FALSE(RecordingIndicatorPhase::notice(warning) == RecordingIndicatorPhase::notice(warning.toUpper()));
    EXPECT_FALSE(RecordingIndicatorPhase::notice(warning) == RecordingIndicatorPhase::notice(warning + " "));
    EXPECT_FALSE(RecordingIndicatorPhase::notice(warning) == RecordingIndicatorPhase::notice(DictationTexts::selectedMicrophoneUnavailable));
    // The kind is compared as well as the text, so a notice without text is still not equal to a
    // phase that is no notice.
    EXPECT_FALSE(RecordingIndicatorPhase::notice({}) == RecordingIndicatorPhase::of(Kind::recording));
    EXPECT_FALSE(RecordingIndicatorPhase::of(Kind::transcribing) == RecordingIndicatorPhase::of(Kind::cleaning));
    EXPECT_TRUE(RecordingIndicatorPhase::of(Kind::pasteHint) == RecordingIndicatorPhase::of(Kind::pasteHint));

    // A composed and a decomposed accent are one text.
    const QString composed = QStringLiteral("Caf\u00e9 Mic needs a second");
    // The accented letter is one code unit above and two here, e followed by U+0301, so a plain
    // QString comparison would call the texts different. Phase equality has to treat them as
    // equivalent, or a notice that looks the same would be published again.
    const QString decomposed = QStringLiteral("Cafe\u0301 Mic needs a second");
    EXPECT_TRUE(RecordingIndicatorPhase::notice(composed) == RecordingIndicatorPhase::notice(decomposed));
}

} // namespace
} // namespace sayloft
