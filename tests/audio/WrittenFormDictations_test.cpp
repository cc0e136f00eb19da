// Spoken dictations of written sentences (festival's us-slt voice) through the real recogniser
// and the cleanup levels: how far the landed text is from what was written, counting a word as
// wrong unless its letters, case and attached marks all match.
#include "pipeline/TranscriptCleanup.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace sayloft {
namespace {

// Measures how much the written form helps by decoding recordings with WrittenFormComposer
// attached to the recogniser and comparing the text with expected sentences. The first test reads
// its sentences from a tab-separated list, adds up word edit distances at Off and Tidy, and scores
// the same decode again with capitals and marks stripped as the baseline. The other two tests hold
// a few fixed recordings to an exact result, at the light and format cleanup levels. Each test
// skips itself when a part of the speech model is missing.
struct Dictation {
    std::string file;
    std::string sentence; // as read, and as it lands at Off
    std::string tidied;   // as it lands at Tidy
};

std::string dataDir()
{
    return std::string(SAYLOFT_TEST_DATA_DIR) + "/written";
}

// Blank lines, lines starting with # and lines without a tab are skipped. A file that cannot be
// opened gives an empty list rather than an error, so the caller has to check the size.
std::vector<Dictation> dictations()
{
    std::vector<Dictation> out;
    std::ifstream in(dataDir() + "/sentences.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        const auto second = line.find('\t', tab + 1);
        // The length leaves out both tabs: with tabs at 5 and 12 it is 6, characters 6 to 11.
        // Without a second tab the sentence runs to the end of the line and also serves as the
        // Tidy text.
        auto sentence = line.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
        auto tidied = second == std::string::npos ? sentence : line.substr(second + 1);
        out.push_back({ line.substr(0, tab), std::move(sentence), std::move(tidied) });
    }
    return out;
}

// Splits on whitespace only, so marks stay attached and "Tuesday." is a different word from
// "Tuesday".
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Word-level edit distance: substitutions, insertions and deletions.
std::size_t wordErrors(const std::string& reference, const std::string& hypothesis)
{
    const auto ref = words(reference);
    const auto hyp = words(hypothesis);
    // One row is enough: row[j] is the distance from the reference words taken so far to the first
    // j heard words. It starts at j, since against no reference words each heard word is an
    // insertion.
    std::vector<std::size_t> row(hyp.size() + 1);
    for (std::size_t j = 0; j <= hyp.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            const std::size_t above = row[j];
            // In order: a reference word missing, an extra heard word, a match or substitution.
            // "Send it." against "send it" ends at 2, one for the capital and one for the full
            // stop.
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (ref[i - 1] == hyp[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[hyp.size()];
}

// What the recogniser gave before it wrote: its words, lower case, without marks.
std::string unwritten(const std::string& text)
{
    std::string out;
    // Only these three marks go; apostrophes stay, so "Let's" becomes "let's". The unsigned cast
    // is needed because tolower is undefined for the negative values a char of a non-ASCII byte
    // can have.
    for (char c : text)
        if (c != ',' && c != '.' && c != '?')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

std::string tidy(const std::string& text)
{
    return TranscriptCleanup::clean(QString::fromStdString(text), CleanupLevel::light, true, true).text.toStdString();
}

TEST(WrittenFormDictationsTest, WrittenSentencesLandWithTheirCapitalsAndMarks)
{
    if (SphinxModel::installed().missingPart())
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    const auto all = dictations();
    // Also keeps an empty list from reaching the rates below, which would divide by zero.
    ASSERT_GE(all.size(), 20u) << "the recordings' sentence list is missing";

    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    CancelToken token;
    std::size_t total = 0;
    std::size_t tidyTotal = 0;
    std::size_t offBefore = 0;
    std::size_t offAfter = 0;
    std::size_t tidyBefore = 0;
    std::size_t tidyAfter = 0;
    for (const auto& dictation : all) {
        const auto decoded = recognizer.decodeFile(dataDir() + "/" + dictation.file, token);
        ASSERT_EQ(decoded.status, FileDecodeStatus::decoded) << dictation.file << ": " << decoded.detail;
        const auto& written = decoded.text;
        // Taken from the same decode, so the two Off scores differ only through capitals and the
        // three marks.
        const auto before = unwritten(written);
        const auto tidied = tidy(written);
        total += words(dictation.sentence).size();
        tidyTotal += words(dictation.tidied).size();
        offBefore += wordErrors(dictation.sentence, before);
        offAfter += wordErrors(dictation.sentence, written);
        // Cleanup runs after the stripping, so whatever Tidy adds by itself counts for the
        // baseline too.
        tidyBefore += wordErrors(dictation.tidied, tidy(before));
        tidyAfter += wordErrors(dictation.tidied, tidied);
        std::cout << dictation.file << "\n  off:  " << written << "\n  tidy: " << tidied << "\n";
    }
    // Errors are pooled over all sentences: 3 in 40 words is 7.5. Insertions count as well, so a
    // rate can pass 100.
    const auto rate = [](std::size_t errors, std::size_t words) {
        return 100.0 * static_cast<double>(errors) / static_cast<double>(words);
    };
    std::cout << std::fixed << std::setprecision(1) << "written-form word error rate, before -> after: Off "
              << rate(offBefore, total) << " % -> " << rate(offAfter, total) << " % (" << total << " words), Tidy "
              << rate(tidyBefore, tidyTotal) << " % -> " << rate(tidyAfter, tidyTotal) << " % (" << tidyTotal
              << " words)\n";
    EXPECT_LE(rate(tidyAfter, tidyTotal), 10.0);
    // Raw counts suffice because both sides share one word total; a tie fails.
    EXPECT_LT(offAfter, offBefore);
    EXPECT_LT(tidyAfter, tidyBefore);
}

TEST(WrittenFormDictationsTest, SpokenSelfCorrectionsResolveAtTidy)
{
    if (SphinxModel::installed().missingPart())
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    struct Row {
        const char* file;
        const char* tidied;
    };
    const Row rows[] = {
        { "meeting-monday.wav", "Let's meet on Tuesday." },
        { "five-no-six.wav", "We need six chairs." },
        { "send-to-sarah.wav", "Send the file to Sarah." },
    };
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    CancelToken token;
    for (const auto& row : rows) {
        const auto decoded = recognizer.decodeFile(dataDir() + "/" + row.file, token);
        // A failed decode ends the test here, while a wrong text below still lets the remaining
        // rows run.
        ASSERT_EQ(decoded.status, FileDecodeStatus::decoded) << row.file;
        EXPECT_EQ(tidy(decoded.text), row.tidied) << row.file << " was written as: " << decoded.text;
    }
}

// The desktop test's spoken list and e-mail: decoded for real, the written form's cues are what
// the Format level lays out.
TEST(WrittenFormDictationsTest, SpokenListsAndMessagesAreLaidOutAtFormat)
{
    if (SphinxModel::installed().missingPart())
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    struct Row {
        const char* file;
        const char* formatted;
    };
    // Line breaks are part of the match: a blank line between paragraphs, a single break between
    // list items.
    const Row rows[] = {
        { "format-sequence-list.wav",
            "Here is the plan.\n\nFirst, back up the database.\nSecond, run the migration.\nFinally, restart the server." },
        { "format-email.wav", "Hi Maria,\n\nThe contract is signed.\n\nBest regards,\nTom" },
    };
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    CancelToken token;
    for (const auto& row : rows) {
        const auto decoded = recognizer.decodeFile(std::string(SAYLOFT_TEST_DATA_DIR) + "/../desktop/data/" + row.file, token);
        ASSERT_EQ(decoded.status, FileDecodeStatus::decoded) << row.file;
        const auto formatted = TranscriptCleanup::clean(QString::fromStdString(decoded.text), CleanupLevel::format, true, true);
        EXPECT_EQ(formatted.text.toStdString(), row.formatted) << row.file << " was written as: " << decoded.text;
    }
}

} // namespace
} // namespace sayloft
