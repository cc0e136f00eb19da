/*
 * Builds a written e-mail address from tokens that spell it out, and gives nothing as soon as one
 * step fails. convertSpokenEmail reads a local part, requires the word "at", then reads a domain;
 * each reader reports how many tokens it used, which tells the next step where to start. The
 * domain may be a single written token, labels joined by the word "dot", or loose words run
 * together in front of a written domain, tried in that order. emailPart decides which single
 * tokens can be a piece, and isDomainName must accept the domain as a whole.
 */
#include "rules/literals/SpokenEmail.h"

#include "text/Text.h"
#include "text/TokenTests.h"

#include <vector>

namespace sayloft::DeterministicFormat {

namespace {

bool isSentencePunctuation(char16_t c)
{
    return c == u'.' || c == u',' || c == u'!' || c == u'?' || c == u';' || c == u':';
}

std::u16string_view strippedSentencePunctuation(std::u16string_view token)
{
    // Repeats so that a run such as "com?!" loses both marks; a closing bracket or quote is not in
    // the set and stops the loop.
    while (!token.empty() && isSentencePunctuation(token.back()))
        token.remove_suffix(1);
    return token;
}

bool isEmailSymbol(char32_t c)
{
    return c == U'_' || c == U'-' || c == U'+' || c == U'.';
}

bool containsAt(std::u16string_view token)
{
    return token.find(u'@') != std::u16string_view::npos;
}

// The token with trailing sentence marks removed, lower-cased, when it is a domain name.
std::optional<std::u16string> writtenDomain(std::u16string_view token)
{
    std::u16string domain = text::lowercased(strippedSentencePunctuation(token));
    if (!isDomainName(domain))
        return std::nullopt;
    return domain;
}

} // namespace

const std::unordered_map<std::u16string, char16_t>& emailSymbolWords()
{
    static const std::unordered_map<std::u16string, char16_t> table{
        {u"dot", u'.'}, {u"underscore", u'_'}, {u"dash", u'-'},
        {u"hyphen", u'-'}, {u"minus", u'-'}, {u"plus", u'+'},
    };
    return table;
}

const WordSet& domainDeterminers()
{
    static const WordSet set{u"the", u"a", u"an", u"my", u"your", u"our"};
    return set;
}

// Compared with the first token of a candidate address, not with later pieces, so "sam dot work at
// example dot com" can still convert.
const WordSet& emailStopWords()
{
    static const WordSet set{
        u"look", u"looking", u"looks", u"looked", u"meet", u"meeting", u"meets", u"met",
        u"stay", u"staying", u"stayed", u"arrive", u"arriving", u"arrived", u"work", u"working",
        u"worked", u"live", u"living", u"lived", u"go", u"going", u"gone", u"went", u"come",
        u"coming", u"came", u"wait", u"waiting", u"waited", u"sit", u"sitting", u"sat", u"stand",
        u"standing", u"stood", u"park", u"parking", u"parked", u"stop", u"stopping", u"stopped",
        u"turn", u"turning", u"turned", u"check", u"checking", u"checked", u"based", u"located",
        u"available", u"here", u"there", u"where", u"be", u"am", u"is", u"are", u"was", u"were",
        u"been", u"being", u"i'm", u"im", u"you're", u"we're", u"they're", u"it's", u"its", u"me",
        u"us", u"him", u"her", u"them", u"you", u"we", u"they", u"i", u"the", u"a", u"an", u"this",
        u"that", u"these", u"those", u"to", u"for", u"with", u"from", u"on", u"in", u"of", u"by",
        u"at", u"and", u"or", u"but", u"if", u"so", u"login", u"log", u"signed", u"sign", u"peek",
        u"peaking", u"stare", u"staring", u"glance", u"glancing", u"point", u"pointing", u"shop",
        u"shopping", u"eat", u"eating", u"start", u"starting", u"begin", u"beginning",
    };
    return set;
}

std::optional<std::u16string> emailPart(std::u16string_view token)
{
    // Tokens with "@" are refused because they may already hold a written address.
    if (containsAt(token) || isBreakToken(std::u16string(token)))
        return std::nullopt;
    std::u16string_view part = strippedSentencePunctuation(token);
    std::size_t begin = 0;
    // Skips opening characters that cannot belong to an address, so "(sam" gives "sam". After this
    // point one foreign character rejects the whole token: "sam)" gives nothing, since ")" is not
    // among the trailing marks stripped above.
    while (begin < part.size()) {
        char32_t c = text::codePointAt(part, begin);
        if (text::isLetter(c) || text::isNumber(c) || isEmailSymbol(c))
            break;
        begin = text::nextCodePointIndex(part, begin);
    }
    part = part.substr(begin);
    if (part.empty())
        return std::nullopt;
    bool hasLetter = false;
    for (std::size_t at = 0; at < part.size(); at = text::nextCodePointIndex(part, at)) {
        char32_t c = text::codePointAt(part, at);
        if (text::isLetter(c))
            hasLetter = true;
        else if (!text::isNumber(c) && !isEmailSymbol(c))
            return std::nullopt;
    }
    // A token of digits or symbols alone is no piece: "b2" passes, "42" does not.
    if (!hasLetter)
        return std::nullopt;
    return std::u16string(part);
}

std::optional<EmailPiece> spokenEmailLocalPart(const Tokens& tokens, std::size_t start)
{
    if (start >= tokens.size())
        return std::nullopt;
    auto first = emailPart(tokens[start]);
    if (!first)
        return std::nullopt;
    EmailPiece local{*first, 1};
    // Needs both a symbol word and a token after it, so a symbol word with no usable piece behind
    // it is left unread. For "sam underscore lee at", the first round appends "_lee" and raises
    // consumed from 1 to 3; "at" is no symbol word and ends the loop.
    while (start + local.consumed + 1 < tokens.size()) {
        auto symbol = emailSymbolWords().find(wordForm(tokens[start + local.consumed]));
        if (symbol == emailSymbolWords().end())
            break;
        auto piece = emailPart(tokens[start + local.consumed + 1]);
        if (!piece)
            break;
        local.text += symbol->second;
        local.text += *piece;
        local.consumed += 2;
    }
    return local;
}

std::optional<EmailPiece> spokenEmailDomain(const Tokens& tokens, std::size_t start)
{
    if (start >= tokens.size() || containsAt(tokens[start]))
        return std::nullopt;
    // The lower-cased form serves only the test; the returned text keeps its case, and
    // convertSpokenEmail lowers it later.
    if (writtenDomain(tokens[start]))
        return EmailPiece{std::u16string(strippedSentencePunctuation(tokens[start])), 1};

    auto first = emailPart(tokens[start]);
    if (!first)
        return std::nullopt;
    std::vector<std::u16string> labels{*first};
    std::size_t consumed = 1;
    // Takes "dot" and a label in pairs: "mail dot example dot com" ends with three labels and
    // consumed at 5.
    while (start + consumed + 1 < tokens.size()) {
        if (wordForm(tokens[start + consumed]) != u"dot")
            break;
        auto label = emailPart(tokens[start + consumed + 1]);
        if (!label)
            break;
        labels.push_back(*label);
        consumed += 2;
    }
    // One label is not a domain by itself. If the joined labels are refused, no shorter run of
    // them is tried; control goes on to the run-together reading from the same start.
    if (labels.size() >= 2) {
        std::u16string domain = text::join(labels, u".");
        if (isDomainName(text::lowercased(domain)))
            return EmailPiece{std::move(domain), consumed};
    }
    return joinedEmailDomain(tokens, start);
}

std::optional<EmailPiece> joinedEmailDomain(const Tokens& tokens, std::size_t start)
{
    if (start >= tokens.size())
        return std::nullopt;
    std::u16string labels;
    std::size_t labelCount = 0;
    std::size_t index = start;
    // Collects up to two labels and stops early at a written domain. Each advance of index is
    // checked against the end, so tokens[index] is valid here and after the loop. For "my cool
    // site.io", "my" is skipped, "cool" becomes the label, and "site.io" ends the loop.
    while (labelCount < 2) {
        const std::u16string& token = tokens[index];
        std::u16string word = wordForm(token);
        if (domainDeterminers().contains(word)) {
            if (++index >= tokens.size())
                return std::nullopt;
            continue;
        }
        if (emailSymbolWords().contains(word) || isBreakToken(token))
            return std::nullopt;
        if (writtenDomain(token)) {
            // At least one loose label is required, so "the site.io" gives nothing here.
            if (labelCount == 0)
                return std::nullopt;
            break;
        }
        // A mark at the end of a label closes a phrase, so words on its two sides are not run
        // together.
        if (strippedSentencePunctuation(token).size() != token.size())
            return std::nullopt;
        auto label = emailPart(token);
        if (!label)
            return std::nullopt;
        labels += text::lowercased(*label);
        ++labelCount;
        if (++index >= tokens.size())
            return std::nullopt;
    }
    if (containsAt(tokens[index]))
        return std::nullopt;
    auto written = writtenDomain(tokens[index]);
    if (!written)
        return std::nullopt;
    std::u16string domain = labels + *written;
    if (!isDomainName(domain))
        return std::nullopt;
    // Counts skipped determiners too, since they are replaced along with the labels: "my cool
    // site.io" uses 3 tokens.
    return EmailPiece{std::move(domain), index - start + 1};
}

LiteralMatch convertSpokenEmail(const Tokens& tokens, std::size_t at)
{
    auto local = spokenEmailLocalPart(tokens, at);
    if (!local)
        return std::nullopt;
    if (emailStopWords().contains(wordForm(tokens[at])))
        return std::nullopt;
    std::size_t atWord = at + local->consumed;
    if (atWord >= tokens.size() || wordForm(tokens[atWord]) != u"at")
        return std::nullopt;
    auto domain = spokenEmailDomain(tokens, atWord + 1);
    if (!domain)
        return std::nullopt;
    // The domain starts one past atWord, so this is the index of its final token. For "sam
    // underscore lee at example dot com" from 0, atWord is 3, the domain uses 3 tokens, last is 6
    // and 7 tokens are consumed.
    std::size_t last = atWord + domain->consumed;
    std::u16string address = leadingPunctuation(tokens[at]) + text::lowercased(local->text) + u"@"
        + text::lowercased(domain->text) + keptClosingMarks(tokens, last);
    return LiteralReplacement{{std::move(address)}, last + 1 - at};
}

} // namespace sayloft::DeterministicFormat
