#include "format/email/VerbatimRequestGuard.h"

#include "rules/corrections/SpokenCorrections.h"
#include "text/RegexMatch.h"

#include <array>
#include <string>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Searched in each sentence piece, in this order.
constexpr std::array<std::u16string_view, 5> piecePatterns{
    // A writing or saying verb (with its object or a place such as "on the card"), "like this",
    // "called", a form of "be", "should read" ... at the end of the piece or before a colon; or
    // "how she signs".
    u"(?i)(?:\\b(?:write|writes|wrote|written|sign|signs|signed|print|prints|printed|engrave|engraved|word|worded|put|"
    u"puts|say|says|said|read|reads|end|ends|ended|close|closes|closed)(?:[ \\t]+(?:it|that|them|him|these|those|both|"
    u"off|(?:her|his|their|its|every|each|all)(?:[ \\t]+\\p{L}+){1,2}))?(?:[ \\t]+(?:with|inside|underneath|"
    u"(?:on|in|inside)[ \\t]+(?:the|a|my|your|her|his|their)[ \\t]+(?:\\p{L}+[ \\t]+){0,2}(?:card|cake|tag|note|"
    u"banner|sign|plaque|label|envelope|ribbon|gift|book|frame|photo|board|poster|back|front|inside|cover)s?))?|"
    u"\\blike(?: this| that| so)?|\\b(?:with|about|as|called|titled|named|entitled|be)|\\b(?:is|was|are|were|goes|"
    u"went|have|has|engraved)(?:[ \\t]+(?:always|usually|just|simply))?|\\b(?:this|the same) way|\\b(?:should|will|"
    u"would|must|to)[ \\t]+(?:be|say|read))[ \\t]*(?::|$)|\\bhow (?:to|she|he|they|I|we|you)[ \\t]+(?:signs?|signed|"
    u"writes?|wrote|words?|worded|ends?|ended)\\b",
    // A counted or determined noun phrase ending in "reading", "saying" or "stating", or "with
    // the words", at the end.
    u"(?i)\\b(?:a|an|the|this|that|these|those|my|your|his|her|their|our|some|two|three|four|five|six|seven|eight|"
    u"nine|ten|\\d+)[ \\t]+(?:[\\p{L}'’]+[ \\t]+){0,4}(?:reading|saying|stating)[ \\t]*$|\\bwith the words?[ \\t]*$",
    // A request to copy, repeat, type ... this, the following or some words; or such a verb and
    // "this" / "the following" at the end.
    u"(?i)\\b(?:copy|repeat|transcribe|recite|quote|type|read|say|write|put|print|engrave|sign|add)[ \\t]+(?:this|"
    u"that|these|those|the following|after me|(?:the|my|your|his|her|their|these|those)[ \\t]+(?:[\\p{L}\\p{N}]+"
    u"[ \\t]+){0,3}(?:words?|lines?|sentences?|phrases?|texts?|passages?|excerpts?))\\b|(?i)\\b(?:copy|repeat|"
    u"transcribe|recite|quote|type|read|say|write|put|print|engrave|sign|add|reply|respond|answer|end|finish|close|"
    u"text|send)\\b(?:[ \\t]+[\\p{L}'’]+){0,4}?[ \\t]+(?:this|these|the following)(?:[ \\t]+(?:words?|lines?|"
    u"message|note|text))?[ \\t]*$",
    // "follows" or "is (provided or reproduced) below" at the end.
    u"(?i)\\b(?:follows?|(?:is|are)(?:[ \\t]+(?:provided|reproduced))?[ \\t]+below)[ \\t]*$",
    // "here is", "here's", "below is", "these are" ... anywhere.
    u"(?i)\\b(?:here (?:is|are)|here['’]s|below (?:is|are)|following (?:is|are)|these are|those are)\\b",
};

// Searched in the whole text, in this order.
constexpr std::array<std::u16string_view, 4> wholeTextPatterns{
    // A word for fixed wording.
    u"(?i)\\b(?:slogan|motto|inscription|engraving|plaque|label|caption|headline|title|wording|verbatim|exactly|"
    u"as written|word for word)\\b",
    // A text noun followed, within one sentence, by "follows", "below", "unchanged", "begins" ...
    u"(?i)\\b(?:(?:text|transcript(?:ion)?|quote|quotation|wording|excerpt|passage|statement|message|dialogue|script|"
    u"record|letter|email|note|(?:post)?card|document|post|response|example|sample|template|draft|line)s?|"
    u"repl(?:y|ies))\\b[^.!?\\n]{0,80}\\b(?:follows?|below|next|unchanged|begins?|starts?|ends?|ended|ending|"
    u"concluded|finished)\\b",
    // "this is", "copy", "quote" ... followed, within one sentence, by a text noun.
    u"(?i)\\b(?:this is|that is|copy|transcribe|quote|read)\\b[^.!?\\n]{0,80}\\b(?:(?:text|transcript(?:ion)?|quote|"
    u"quotation|wording|excerpt|passage|statement|message|dialogue|script|record|letter|email|note|(?:post)?card|"
    u"document|post|response|example|sample|template|draft|line)s?|repl(?:y|ies))\\b",
    // "these words", "the following lines" ...
    u"(?i)\\b(?:these|those|the following|his|her|their)[ \\t]+(?:words|lines)\\b",
};

// Pieces between sentence marks and line feeds; empty pieces are kept (they match nothing).
std::vector<std::u16string_view> sentencePieces(std::u16string_view text)
{
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'.' || c == u'!' || c == u'?' || c == u'\n') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

bool isVerbatimRequest(std::u16string_view text)
{
    const std::vector<std::u16string_view> pieces = sentencePieces(text);
    for (const std::u16string_view piece : pieces) {
        if (SpokenCorrections::isLiteralContext(piece))
            return true;
    }
    for (const std::u16string_view piece : pieces) {
        for (const std::u16string_view pattern : piecePatterns) {
            if (regex::hasMatch(pattern, piece))
                return true;
        }
    }
    for (const std::u16string_view pattern : wholeTextPatterns) {
        if (regex::hasMatch(pattern, text))
            return true;
    }
    return false;
}

} // namespace sayloft::DeterministicFormat
