/*
 * Supplies the word tables of the e-mail rules in two forms. Lists meant for patterns are
 * compile-time arrays handed out as spans, so their order and spelling leave here exactly as
 * written. Sets are function-local statics: the first call builds the set, and later calls return
 * a reference to that same object. Spans and references point at static storage, so a caller may
 * hold on to them without copying. Several tables overlap, and a word such as "love" is a pet
 * name, a closing and a refused name at once; its meaning depends on which table a rule asks.
 */
#include "format/email/EmailVocabulary.h"

#include <array>

namespace sayloft::DeterministicFormat {
namespace {

using namespace std::string_view_literals;

// The size is written out and must match the entries. One pair too many fails to compile, while a
// size that is too large leaves empty pairs at the end, which relationStandardForm would match for
// an empty word.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 22> synonyms{{
    {u"mom", u"mother"}, {u"mum", u"mother"}, {u"mama", u"mother"}, {u"momma", u"mother"},
    {u"mummy", u"mother"}, {u"ma", u"mother"}, {u"dad", u"father"}, {u"daddy", u"father"},
    {u"papa", u"father"}, {u"pa", u"father"}, {u"pop", u"father"}, {u"pops", u"father"},
    {u"grandma", u"grandmother"}, {u"gran", u"grandmother"}, {u"granny", u"grandmother"},
    {u"nan", u"grandmother"}, {u"nana", u"grandmother"}, {u"nanna", u"grandmother"},
    {u"grandad", u"grandfather"}, {u"granddad", u"grandfather"}, {u"grandpa", u"grandfather"},
    {u"auntie", u"aunt"},
}};

// The sv suffix makes the deduced element type a string view, which the spans returned below need.
// Without it the array would hold plain character pointers and the accessor would not compile.
constexpr std::array greetingWords{u"Hi"sv, u"Hello"sv, u"Hey"sv, u"Dear"sv, u"Good morning"sv,
    u"Good afternoon"sv, u"Good evening"sv, u"Morning"sv};

// Every entry of greetingWords also begins with a word from this list, so a greeting word alone
// does not tell the two apart. The entries are capitalised: unless the pattern ignores case,
// "Just" matches and "just" does not.
constexpr std::array openerWords{u"Thanks"sv, u"Thank"sv, u"Just"sv, u"So"sv, u"Please"sv, u"Sorry"sv, u"Good"sv,
    u"Great"sv, u"Okay"sv, u"Happy"sv, u"Quick"sv, u"Regarding"sv, u"Following"sv, u"Per"sv, u"As"sv, u"I"sv,
    u"We"sv, u"It"sv, u"This"sv, u"That"sv, u"Here"sv, u"There"sv, u"Wanted"sv, u"Hoping"sv, u"Let"sv, u"Can"sv,
    u"Could"sv, u"Would"sv, u"Do"sv, u"Did"sv, u"Is"sv, u"Are"sv, u"Was"sv, u"Were"sv, u"Have"sv, u"Has"sv,
    u"Had"sv, u"Will"sv, u"Should"sv, u"Also"sv, u"And"sv, u"But"sv, u"Or"sv, u"If"sv, u"When"sv, u"Since"sv,
    u"Because"sv, u"Sending"sv, u"Attached"sv, u"Below"sv, u"Looking"sv, u"Checking"sv, u"Glad"sv, u"Congrats"sv,
    u"Congratulations"sv, u"Welcome"sv, u"Apologies"sv, u"Sure"sv, u"Yes"sv, u"No"sv, u"Not"sv, u"Any"sv,
    u"Your"sv, u"You"sv, u"My"sv, u"Our"sv, u"The"sv, u"A"sv, u"An"sv, u"One"sv, u"Two"sv, u"First"sv,
    u"Before"sv, u"After"sv, u"Long"sv, u"Nice"sv, u"Hey"sv, u"Hi"sv, u"Hello"sv, u"Dear"sv, u"Morning"sv,
    u"Afternoon"sv, u"Evening"sv};

// These are pattern fragments, not plain words: "it['’]s" matches both "it's" and "it’s".
// Comparing a dictated word with an entry by equality would miss those contractions.
constexpr std::array bodyStartWords{u"thanks"sv, u"thank"sv, u"hope"sv, u"hoping"sv, u"just"sv, u"quick"sv,
    u"here"sv, u"this"sv, u"it"sv, u"it['’]s"sv, u"wanted"sv, u"following"sv, u"per"sv, u"regarding"sv,
    u"about"sv, u"as"sv, u"so"sv, u"sorry"sv, u"happy"sv, u"great"sv, u"good"sv, u"congrats"sv,
    u"congratulations"sv, u"i"sv, u"i['’]m"sv, u"i['’]ve"sv, u"i['’]d"sv, u"i['’]ll"sv, u"we"sv, u"we['’]re"sv,
    u"we['’]ve"sv, u"we['’]d"sv, u"we['’]ll"sv, u"please"sv, u"can"sv, u"could"sv, u"would"sv, u"do"sv, u"did"sv,
    u"any"sv, u"your"sv, u"you"sv, u"you['’]re"sv, u"you['’]ve"sv, u"the"sv, u"a"sv, u"an"sv, u"my"sv, u"our"sv,
    u"got"sv, u"saw"sv, u"checking"sv, u"reaching"sv, u"looping"sv, u"circling"sv, u"apologies"sv,
    u"appreciate"sv, u"glad"sv, u"looks"sv, u"let"sv, u"no"sv, u"not"sv, u"yes"sv, u"first"sv, u"before"sv,
    u"after"sv, u"when"sv, u"if"sv, u"since"sv, u"based"sv, u"attached"sv, u"below"sv, u"above"sv, u"sending"sv,
    u"forwarding"sv, u"sharing"sv, u"touching"sv, u"writing"sv, u"welcome"sv, u"long"sv, u"nice"sv,
    u"unfortunately"sv, u"fortunately"sv, u"hopefully"sv, u"really"sv, u"okay"sv, u"ok"sv, u"all"sv,
    u"everything"sv, u"nothing"sv, u"something"sv, u"there"sv, u"that"sv, u"these"sv, u"those"sv, u"what"sv,
    u"how"sv, u"where"sv, u"wondering"sv, u"sounds"sv, u"perfect"sv, u"awesome"sv, u"absolutely"sv,
    u"definitely"sv};

// Not interchangeable with the synonyms table: "pops" has a standard form there but is not listed
// here, and "uncle" is listed here but has no standard form.
constexpr std::array relationWords{u"mom"sv, u"mum"sv, u"mama"sv, u"momma"sv, u"mummy"sv, u"mother"sv, u"dad"sv,
    u"daddy"sv, u"papa"sv, u"father"sv, u"grandma"sv, u"grandmother"sv, u"grandad"sv, u"granddad"sv,
    u"grandpa"sv, u"grandfather"sv, u"gran"sv, u"granny"sv, u"nan"sv, u"nana"sv, u"nanna"sv, u"aunt"sv,
    u"auntie"sv, u"uncle"sv, u"sister"sv, u"brother"sv, u"cousin"sv};

// The ten words from "bro" to "fam" (without "man" as a special case) are repeated in buddyAddress
// and emailBuddyWords. The three tables are independent, so a casual word added to one does not
// reach the others.
constexpr std::array groupWords{u"all"sv, u"everyone"sv, u"everybody"sv, u"team"sv, u"there"sv, u"folks"sv,
    u"guys"sv, u"both"sv, u"you both"sv, u"you two"sv, u"you all"sv, u"y'all"sv, u"friends"sv, u"gang"sv,
    u"bro"sv, u"brother"sv, u"dude"sv, u"man"sv, u"buddy"sv, u"bud"sv, u"mate"sv, u"pal"sv, u"sis"sv, u"fam"sv};

// Single words only. Several are just the first word of a longer phrase in the two tables of
// closings below, such as "lots" for "Lots of love" or "kind" for "Kind regards".
constexpr std::array closingWords{u"love"sv, u"lots"sv, u"much"sv, u"hugs"sv, u"big"sv, u"xoxo"sv, u"cheers"sv,
    u"best"sv, u"kind"sv, u"warm"sv, u"warmest"sv, u"regards"sv, u"sincerely"sv, u"yours"sv, u"merry"sv,
    u"bye"sv};

// Two kinds of cue share this list: up to "including" they add to what was just said, and from
// "no" on they take it back or correct it.
constexpr std::array continuationCues{u"plus"sv, u"as well as"sv, u"along with"sv, u"together with"sv,
    u"alongside"sv, u"including"sv, u"no"sv, u"wait"sv, u"sorry"sv, u"actually"sv, u"I mean"sv, u"I meant"sv,
    u"rather"sv, u"scratch that"sv, u"correction"sv};

// Alternatives are tried in order, so "Love and hugs" has to stay ahead of "Love". The other way
// round, a pattern could settle for "Love" and leave "and hugs" behind as text.
constexpr std::array affectionate{u"Lots of love"sv, u"All my love"sv, u"Much love"sv, u"With love"sv,
    u"Love and hugs"sv, u"Big hugs"sv, u"Love"sv, u"Hugs"sv, u"Xoxo"sv};

// No phrase here is the beginning of another, so unlike in the affectionate list the order does
// not decide how much of a closing is matched.
constexpr std::array formal{u"Best regards"sv, u"Kind regards"sv, u"Warm regards"sv, u"Warmest regards"sv,
    u"Best wishes"sv, u"All the best"sv, u"All my best"sv, u"Yours sincerely"sv, u"Yours truly"sv,
    u"With appreciation"sv, u"With gratitude"sv, u"With thanks"sv};

constexpr std::array buddyAddress{u"bro"sv, u"brother"sv, u"dude"sv, u"man"sv, u"buddy"sv, u"bud"sv, u"mate"sv,
    u"pal"sv, u"sis"sv, u"fam"sv, u"guys"sv, u"everyone"sv, u"all"sv, u"team"sv, u"friend"sv, u"my friend"sv};

// Rules use the first five, the first six or all seven entries, so position carries meaning. A
// word inserted before "so" would push another word out of the shorter selections; one appended at
// the end reaches only a rule that reads the whole list.
constexpr std::array leadIns{u"all right"sv, u"alright"sv, u"okay"sv, u"ok"sv, u"anyway"sv, u"so"sv, u"and"sv};

} // namespace

// Narrower than the address lists: "team", "everyone" and "guys" are absent, so a group recipient
// does not count as casual through this set.
const WordSet& emailBuddyWords()
{
    static const WordSet set{u"bro", u"brother", u"dude", u"man", u"buddy", u"bud", u"mate",
    u"pal", u"sis", u"fam"};
    return set;
}

// No entry contains a regex metacharacter, so each means the same as a set member and as pattern
// text. Longest-first joining matters for pairs such as "girls" and "girl", where the shorter word
// could otherwise win.
const WordSet& emailPetNames()
{
    static const WordSet set{u"baby", u"babe", u"honey", u"hon", u"sweetie", u"sweetheart",
    u"darling", u"dear", u"love", u"cutie", u"angel", u"beautiful", u"gorgeous", u"handsome",
    u"sunshine", u"boo", u"girl", u"kiddo", u"friend", u"boss", u"chief", u"coach", u"captain",
    u"doc", u"sir", u"ma'am", u"madam", u"ladies", u"gentlemen", u"fellas", u"boys", u"girls"};
    return set;
}

// Stored without a full stop. Since membership is exact, "dr." is found only after its stop has
// been removed.
const WordSet& personTitleWords()
{
    static const WordSet set{u"dr", u"mr", u"mrs", u"ms", u"prof"};
    return set;
}

// Base forms only: "call" is a member, "calling" and "called" are not. A capitalised word has to
// be lower-cased before the lookup.
const WordSet& imperativeVerbs()
{
    static const WordSet set{u"leave", u"keep", u"send", u"call", u"email", u"tell", u"hold",
    u"wait", u"contact", u"return", u"open", u"close", u"confirm", u"let", u"do", u"use",
    u"stop", u"start", u"check", u"notify", u"ask", u"ping", u"text", u"meet", u"join",
    u"reply", u"forward", u"review", u"sign", u"book", u"order", u"cancel", u"remind",
    u"follow", u"read", u"try", u"bring", u"grab", u"add", u"remove", u"share", u"attach",
    u"watch", u"go", u"come", u"get", u"make", u"pay", u"show", u"invite"};
    return set;
}

// Some members are also real first names, such as "may", "june" and "hope". Looking only here
// refuses them; nameLikeWords is what lets a rule accept them again.
const WordSet& nonNameWords()
{
    static const WordSet set{u"i", u"we", u"you", u"he", u"she", u"it", u"they", u"this",
    u"that", u"okay", u"ok", u"thanks", u"thank", u"bye", u"goodbye", u"cheers", u"yes", u"no",
    u"great", u"perfect", u"sure", u"done", u"sorry", u"please", u"again", u"also", u"anyway",
    u"anyways", u"enjoy", u"congrats", u"congratulations", u"welcome", u"best", u"regards",
    u"later", u"peace", u"ciao", u"awesome", u"cool", u"good", u"nice", u"fine", u"right",
    u"alright", u"understood", u"noted", u"agreed", u"absolutely", u"definitely", u"exactly",
    u"indeed", u"correct", u"wonderful", u"excellent", u"amazing", u"fantastic", u"yep", u"yeah",
    u"nope", u"hello", u"hi", u"hey", u"onward", u"brilliant", u"lovely", u"super", u"terrific",
    u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday", u"sunday",
    u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august",
    u"september", u"october", u"november", u"december", u"today", u"tomorrow", u"tonight",
    u"soon", u"asap", u"urgent", u"important", u"fyi", u"ps", u"reminder", u"update",
    u"question", u"help", u"period", u"comma", u"stop", u"end", u"over", u"out", u"more",
    u"love", u"xoxo", u"hugs", u"talk", u"see", u"take", u"have", u"hope", u"looking", u"let",
    u"thx", u"ta", u"yours", u"sincerely", u"warmly", u"respectfully", u"truly", u"kind",
    u"warm", u"all", u"many", u"much", u"really", u"totally", u"seriously", u"obviously",
    u"apparently", u"basically", u"honestly", u"otherwise", u"meanwhile", u"however",
    u"therefore", u"finally", u"lastly", u"first", u"second", u"third", u"next", u"last",
    u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten",
    u"hubspot", u"wordpress", u"shopify", u"google", u"apple", u"microsoft", u"zoom"};
    return set;
}

const WordSet& boundedClosingExtraNonNameWords()
{
    static const WordSet set{u"always", u"forever", u"actually", u"instead", u"too", u"both",
    u"him", u"them", u"everyone", u"everybody"};
    return set;
}

// Each of these six is also in nonNameWords. Taking a word out of the exclusion has an effect only
// if it was in there, so an entry listed here alone would do nothing.
const WordSet& nameLikeWords()
{
    static const WordSet set{u"hope", u"peace", u"april", u"may", u"june", u"august"};
    return set;
}

// All nine are in nonNameWords as well, but this smaller set does not include that table's other
// words, such as "thanks" or "monday".
const WordSet& signaturePronouns()
{
    static const WordSet set{u"i", u"we", u"you", u"he", u"she", u"it", u"they", u"this",
    u"that"};
    return set;
}

std::span<const std::pair<std::u16string_view, std::u16string_view>> relationSynonyms() { return synonyms; }

// A linear search over the 22 pairs that compares exactly, so "Mom" finds nothing. The standard
// words are not keys either: "mum" gives "mother", but "mother" gives nothing, and a caller
// comparing two relations has to fall back on the word itself.
std::optional<std::u16string_view> relationStandardForm(std::u16string_view lowercaseWord)
{
    for (const auto& [word, standard] : synonyms) {
        if (word == lowercaseWord)
            return standard;
    }
    return std::nullopt;
}

// Each accessor returns a view of its whole array. Nothing is copied or filtered, so a rule that
// wants only part of a list has to cut the span itself.
std::span<const std::u16string_view> emailGreetingWords() { return greetingWords; }
std::span<const std::u16string_view> emailOpenerWords() { return openerWords; }
std::span<const std::u16string_view> emailBodyStartWords() { return bodyStartWords; }
std::span<const std::u16string_view> emailRelationWords() { return relationWords; }
std::span<const std::u16string_view> emailGroupWords() { return groupWords; }
std::span<const std::u16string_view> emailClosingWords() { return closingWords; }
std::span<const std::u16string_view> emailContinuationCueWords() { return continuationCues; }
std::span<const std::u16string_view> affectionateClosings() { return affectionate; }
std::span<const std::u16string_view> formalClosings() { return formal; }
std::span<const std::u16string_view> buddyAddressWords() { return buddyAddress; }
std::span<const std::u16string_view> closingLeadInWords() { return leadIns; }

} // namespace sayloft::DeterministicFormat
