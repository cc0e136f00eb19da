#pragma once
// The phrases the recogniser is made to hear more readily: the spoken punctuation, counts, list
// announcements ("three things"), e-mail greetings and closings the formatter acts on, and the
// user's My Words (the written forms they correct to, and the terms of the vocabulary packs in
// use). Pure; any thread.
#include <QString>

#include <string>
#include <vector>

namespace sayloft::DictationVocabulary {

// The formatter's own words, lower case.
std::vector<std::string> formatterPhrases();

// The words of written forms ("GitHub", "Dr. Smith"), one phrase each: letters, digits,
// apostrophes and inner hyphens kept, every other character a space.
std::vector<std::string> writtenFormPhrases(const std::vector<QString>& writtenForms);

// Both, without repeats.
std::vector<std::string> phrases(const std::vector<QString>& writtenForms);

} // namespace sayloft::DictationVocabulary
