#include "format/email/EmailVocabulary.h"

#include "format/email/EmailGreetings.h"
#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

TEST(EmailVocabulary, MembershipIsExactAfterLowerCasing)
{
    EXPECT_TRUE(nonNameWords().contains(text::lowercased(u"Monday")));
    EXPECT_FALSE(nonNameWords().contains(text::lowercased(u"Mondays")));
    EXPECT_TRUE(emailPetNames().contains(u"ma'am"));
    EXPECT_FALSE(emailPetNames().contains(u"ma’am"));
    EXPECT_TRUE(imperativeVerbs().contains(u"invite"));
    EXPECT_FALSE(imperativeVerbs().contains(u"Invite"));
}

TEST(EmailVocabulary, RelationWordsHaveTheirStandardForms)
{
    const std::pair<std::u16string_view, std::optional<std::u16string_view>> cases[] = {
        {u"mum", u"mother"}, {u"pops", u"father"}, {u"nanna", u"grandmother"}, {u"granddad", u"grandfather"},
        {u"auntie", u"aunt"}, {u"aunt", std::nullopt}, {u"Mom", std::nullopt}, {u"uncle", std::nullopt},
    };
    for (const auto& [word, standard] : cases)
        EXPECT_EQ(relationStandardForm(word), standard) << text::toUtf8(word);
}

TEST(EmailVocabulary, PatternAlternationsKeepLongerPhrasesFirst)
{
    // An alternation takes the first alternative that lets the pattern match: a phrase that
    // begins with an earlier, shorter one would never be the group's text when the shorter one
    // also fits, so each longer phrase must stand before its prefix.
    for (const auto list : {affectionateClosings(), formalClosings(), emailContinuationCueWords(), closingLeadInWords()}) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const std::u16string longer = text::lowercased(list[j]);
                const std::u16string shorter = text::lowercased(list[i]);
                EXPECT_FALSE(longer.starts_with(shorter + u" ")) << text::toUtf8(list[j]) << " after " << text::toUtf8(list[i]);
            }
        }
    }
}

TEST(EmailVocabulary, PetNamesJoinLongestFirst)
{
    // "sweetheart" must be tried before "sweetie", "ladies" and "girls" before "girl".
    const std::u16string& pattern = emailPetNamePattern();
    EXPECT_LT(pattern.find(u"sweetheart"), pattern.find(u"sweetie"));
    EXPECT_LT(pattern.find(u"girls"), pattern.find(u"girl|"));
    EXPECT_TRUE(regex::hasMatch(u"^" + pattern + u"$", u"my Sweetheart"));
}

} // namespace
} // namespace sayloft::DeterministicFormat
