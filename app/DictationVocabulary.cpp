/*
 * Builds the phrase list that biases the recogniser towards words the formatter and the user care
 * about. formatterPhrases() combines fixed words with the formatter's own tables,
 * writtenFormPhrases() reduces the user's spellings to speakable words, and phrases() joins the
 * two in that order and drops repeats. No state is kept between calls.
 */
#include "app/DictationVocabulary.h"

#include "format/email/EmailVocabulary.h"
#include "format/lists/AnnouncedLists.h"
#include "speech/EmailCues.h"

#include <QStringList>

#include <set>

namespace sayloft::DictationVocabulary {
namespace {

// Spoken marks and breaks: those the tidy pass writes out, and the separators of the spoken lists.
constexpr const char* markPhrases[] = { "comma", "period", "full stop", "colon", "semicolon", "question mark",
    "exclamation point", "exclamation mark", "new line", "new paragraph", "open quote", "close quote" };

// Used only after "number", giving "number one" to "number ten"; the bare counts are not added.
constexpr const char* countWords[] = { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten" };

// Whom a greeting addresses when it names no one.
constexpr const char* greetingTargets[] = { "team", "all", "everyone" };

// Turns the formatter's UTF-16 table entries into lower-case UTF-8. The length is passed along
// because a string view need not end in a null.
std::string lowered(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

} // namespace

std::vector<std::string> formatterPhrases()
{
    std::vector<std::string> phrases(std::begin(markPhrases), std::end(markPhrases));
    for (const char* count : countWords)
        phrases.push_back(std::string("number ") + count);
    // Each greeting gives four phrases: alone, then followed by "team", "all" and "everyone".
    for (const auto greeting : DeterministicFormat::emailGreetingWords()) {
        phrases.push_back(lowered(greeting));
        for (const char* target : greetingTargets)
            phrases.push_back(lowered(greeting) + ' ' + target);
    }
    for (const auto closing : DeterministicFormat::formalClosings())
        phrases.push_back(lowered(closing));
    for (const auto closing : DeterministicFormat::affectionateClosings())
        phrases.push_back(lowered(closing));
    // The closings the written form sets off, besides the formatter's formal and affectionate ones.
    for (auto& closing : WrittenForm::closingPhrases())
        phrases.push_back(std::move(closing));
    // "two things" over "to things": the count that announces a lettered list.
    for (const auto count : DeterministicFormat::announcementCountWords())
        for (const auto noun : DeterministicFormat::announcementNouns())
            phrases.push_back(lowered(count) + ' ' + lowered(noun));
    // Repeats between the tables may remain here; phrases() removes them.
    return phrases;
}

// Keeps the case of each form and the order of the input. "Dr. Smith" becomes "Dr Smith" and "C++"
// becomes "C", while a form made only of marks yields nothing.
std::vector<std::string> writtenFormPhrases(const std::vector<QString>& writtenForms)
{
    std::vector<std::string> phrases;
    for (const QString& form : writtenForms) {
        QString cleaned;
        for (qsizetype i = 0; i < form.size(); ++i) {
            const QChar c = form[i];
            // The position tests come first, so the neighbours are never read outside the string.
            // The hyphen in "e-mail" has a letter on both sides and stays; the one in "-x" becomes
            // a space.
            const bool inner = i > 0 && i + 1 < form.size() && form[i - 1].isLetterOrNumber() && form[i + 1].isLetterOrNumber();
            cleaned += c.isLetterOrNumber() || ((c == '\'' || c == '-') && inner) ? c : QChar(' ');
        }
        // Splitting and joining again collapses runs of spaces and trims the ends, so "Dr  Smith"
        // has a single space.
        const QString phrase = cleaned.split(' ', Qt::SkipEmptyParts).join(' ');
        if (!phrase.isEmpty())
            phrases.push_back(phrase.toStdString());
    }
    return phrases;
}

// The first occurrence wins, so a user's word that matches a formatter phrase keeps the earlier
// place. The comparison is exact: "Team" and "team" both stay.
std::vector<std::string> phrases(const std::vector<QString>& writtenForms)
{
    std::vector<std::string> all;
    std::set<std::string> seen;
    for (auto& phrase : formatterPhrases()) {
        // insert() copies the phrase into the set before it is moved into the result; the other
        // order would record an emptied string.
        if (seen.insert(phrase).second)
            all.push_back(std::move(phrase));
    }
    for (auto& phrase : writtenFormPhrases(writtenForms)) {
        if (seen.insert(phrase).second)
            all.push_back(std::move(phrase));
    }
    return all;
}

} // namespace sayloft::DictationVocabulary
