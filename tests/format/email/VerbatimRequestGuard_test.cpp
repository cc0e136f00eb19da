/*
 * Checks which texts isVerbatimRequest takes as a request for words exactly as given, and which it
 * leaves as ordinary prose. The two tests mirror each other: each sends a table of texts through
 * the same call and expects one answer for the whole table. EXPECT doesn't end a test, so one run
 * shows each text that goes wrong, printed as UTF-8.
 */
#include "format/email/VerbatimRequestGuard.h"

#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

TEST(VerbatimRequestGuard, RequestsForWordsAsSaid)
{
    // A closing colon is no condition: "Write this on the cake" and "Repeat after me" have none.
    const std::u16string_view requests[] = {
        u"Sign the card with:",
        u"Please sign it:",
        u"the note should read:",
        u"Write this on the cake",
        u"Write it on the birthday card",
        u"She always ends her emails like this",
        u"That's how she signs",
        u"I want a banner reading",
        u"Add a tag with the words",
        u"Copy these words",
        u"Repeat after me",
        u"The message follows",
        u"The text is reproduced below",
        u"Here's the text",
        u"OK here is what I need",
        u"Use the slogan we agreed on",
        u"Keep the wording",
        u"Transcribe the letter word for word",
        u"The template starts with a greeting",
        u"This is the draft we sent",
        u"Send her these lines",
        // A request earlier in the text still counts.
        u"Write this on the card. It is for Mia. She is six.",
        u"Sign the card with:\nThanks",
    };
    for (const std::u16string_view text : requests)
        EXPECT_TRUE(isVerbatimRequest(text)) << text::toUtf8(text);
}

TEST(VerbatimRequestGuard, OrdinaryProse)
{
    // "signed" and "cake" come close to words in the requests above but must not count, and the
    // empty text must give false too.
    const std::u16string_view prose[] = {
        u"",
        u"I signed up yesterday",
        u"See you soon",
        u"We need pens and paper",
        u"The slides are attached",
        u"Hi Sam,\n\nAll done.",
        u"Thanks for lunch, we had a great time!",
        u"Can you bring the cake on Friday?",
    };
    for (const std::u16string_view text : prose)
        EXPECT_FALSE(isVerbatimRequest(text)) << text::toUtf8(text);
}

} // namespace
} // namespace sayloft::DeterministicFormat
