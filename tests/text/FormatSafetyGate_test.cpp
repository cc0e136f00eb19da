#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DictationTextSafety {
namespace {

// One pair of texts for the gate; `candidateWins` tells which of the two must come back unchanged.
struct GateCase {
    const char* name;
    std::u16string candidate;
    std::u16string original;
    bool candidateWins;
};

TEST(FormatSafetyGate, ChecksInOrder)
{
    // Most rows turn on one difference between the texts. A quoted "hi." may not become "hi", yet
    // the bare address example.com. may lose its full stop. A question mark may go only with a
    // correction: "monday? no, how about tuesday?" has two marks and the candidate one, which
    // passes, while "piano" does not count as the cue "no".
    const GateCase cases[] = {
        {"nothing to protect", u"Hello there.", u"hello there", true},
        {"candidate equal to an original with a split", u"Stop. if it rains. we stay", u"Stop. if it rains. we stay", true},
        {"conditional split in the original", u"Stop. If it rains, we stay.", u"Stop. if it rains. we stay", false},
        {"split inside a quoted literal", u"Said \"stop. if it rains. we stay\".", u"said \"stop. if it rains. we stay\"", true},
        {"literal kept", u"Run `make all` now.", u"run `make all` now", true},
        {"literal changed", u"Run `make All` now.", u"run `make all` now", false},
        {"literal dropped", u"Run now.", u"run `make all` now", false},
        {"literals out of order", u"'b' then `a`", u"`a` then 'b'", false},
        {"literal repeated later keeps order", u"`a` x 'b' `a`", u"`a` then 'b'", true},
        {"address loses its full stop", u"See example.com today", u"see example.com. today", true},
        {"address with a query must stand alone", u"Open example.com/a?b=1.", u"open example.com/a?b=1 now", false},
        {"address with a query between spaces", u"Open example.com/a?b=1 now.", u"open example.com/a?b=1 now", true},
        {"address with a query at the end", u"Open example.com/a?b=1", u"open example.com/a?b=1", true},
        {"quoted literal is never cut", u"Say \"hi\" now.", u"say \"hi.\" now", false},
        {"corrected question", u"Can we meet Monday? How about Tuesday?", u"can we meet monday? no, how about tuesday?", true},
        {"corrected question may lose one mark", u"How about Tuesday?", u"can we meet monday? no, how about tuesday?", true},
        {"chained cues", u"How about Tuesday?", u"can we meet monday? wait, oh, I meant how about tuesday?", true},
        {"cue must stand as a word", u"How about Tuesday?", u"can we meet monday? piano how about tuesday?", false},
        {"question lost without correction", u"Can we meet Monday.", u"can we meet monday?", false},
        {"question mark with combining mark does not count", u"Why?\u0301", u"why?", false},
        {"canonically equal literal", u"Say `cafe\u0301` now.", u"say `caf\u00E9` now", true},
        {"literal must match whole characters", u"Say `e\u0301x` now.", u"say `e` now", false},
    };
    for (const GateCase& c : cases) {
        const std::u16string result = safeFormattedText(c.candidate, c.original);
        // The result is compared whole, so a mixture of both texts fails. In the row where the two
        // are equal, either answer passes.
        EXPECT_EQ(result, c.candidateWins ? c.candidate : c.original) << c.name;
    }
}

TEST(FormatSafetyGate, ConditionalSplit)
{
    // The lines below each change one thing about this split: capitals after the full stops, a
    // comma right after "when", or backticks around it all. Each is enough to make the answer
    // false.
    EXPECT_TRUE(hasUnprotectedConditionalSplit(u"Call me. when you land. we can talk"));
    EXPECT_FALSE(hasUnprotectedConditionalSplit(u"Call me. When you land. We can talk"));
    EXPECT_FALSE(hasUnprotectedConditionalSplit(u"Call me. when, you land. we can talk"));
    EXPECT_FALSE(hasUnprotectedConditionalSplit(u"`Call me. when you land. we can talk`"));
    EXPECT_FALSE(hasUnprotectedConditionalSplit(u""));
}

// Only the choice between the two arguments is checked here, not which one wins, since these
// inputs have no meaningful right answer.
TEST(FormatSafetyGate, HostileInputGivesOneOfItsArguments)
{
    const std::u16string lone = std::u16string(u"a") + char16_t(0xD800) + u"`b";
    // Long runs sit beside malformed text. The control-character string is given its length of 3,
    // because its leading null would otherwise end it at once.
    const std::u16string inputs[] = {
        std::u16string(100000, u'x'),
        lone,
        std::u16string(u"\0\x01?", 3),
        std::u16string(3000, u'`') + u"?",
        [] {
            // 30000 cues make 90000 characters in a row before the question mark.
            std::u16string cues;
            for (int i = 0; i < 30000; ++i)
                cues += u"no ";
            return cues + u"? how about it?";
        }(),
    };
    // Each input meets every other in both roles, and itself: 5 by 5 gives 25 calls.
    for (const std::u16string& a : inputs) {
        for (const std::u16string& b : inputs) {
            const std::u16string result = safeFormattedText(a, b);
            EXPECT_TRUE(result == a || result == b);
        }
    }
}

} // namespace
} // namespace sayloft::DictationTextSafety
