// The recogniser as the application sets it up: the words the formatter acts on are heard
// ("comma", not "common"; "semicolon", which the installed dictionary lacks), a plain sentence
// decodes as it did before, and a change of the vocabulary (a new My Word) reaches the decoder
// off the decode's path. Decodes festival recordings (the sentence beside each).
#include "app/DictationVocabulary.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"
#include "text/WordErrorRate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace sayloft {
namespace {

const std::string marks = SAYLOFT_TEST_DATA_DIR "/vocabulary/paper-comma-semicolon.wav"; // "we need paper comma pens semicolon and tape"
const std::string plain = SAYLOFT_TEST_DATA_DIR "/written/i-think.wav";                  // "I think I left my keys in the car."
const std::string myWord = SAYLOFT_TEST_DATA_DIR "/vocabulary/open-sayloft.wav";         // "Open Sayloft and start talking."

std::vector<std::u16string> wordsOf(const std::string& text)
{
    return WER::normalizedWords(QString::fromStdString(text).toStdU16String());
}

bool contains(const std::vector<std::u16string>& words, std::u16string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The idle decoder is replaced on the renewal worker, not by the next decode.
void changeVocabularyAndWaitForRenewal(SphinxRecognizer& recognizer, const std::vector<QString>& myWords)
{
    recognizer.setVocabulary(DictationVocabulary::phrases(myWords));
    ASSERT_TRUE(recognizer.renewalPending());
    QDeadlineTimer deadline(120000);
    while (recognizer.renewalPending() && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(recognizer.renewalPending());
}

TEST(RecognizerVocabulary, TheFormattersWordsAreHeardAndPlainSpeechStaysAsItWas)
{
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    if (recognizer.ensureAssets())
        GTEST_SKIP() << "the installed model is missing";
    const FileDecode plainBefore = recognizer.decodeFile(plain, {});
    ASSERT_EQ(plainBefore.status, FileDecodeStatus::decoded);
    const FileDecode marksBefore = recognizer.decodeFile(marks, {});
    ASSERT_EQ(marksBefore.status, FileDecodeStatus::decoded);
    EXPECT_FALSE(contains(wordsOf(marksBefore.text), u"semicolon")) << "the installed dictionary has no such word";

    ASSERT_NO_FATAL_FAILURE(changeVocabularyAndWaitForRenewal(recognizer, {}));
    EXPECT_EQ(recognizer.decodersCreated(), 2u);

    const FileDecode marksAfter = recognizer.decodeFile(marks, {});
    ASSERT_EQ(marksAfter.status, FileDecodeStatus::decoded);
    const auto heard = wordsOf(marksAfter.text);
    EXPECT_TRUE(contains(heard, u"comma")) << "before: " << marksBefore.text << "\nafter: " << marksAfter.text;
    EXPECT_TRUE(contains(heard, u"semicolon")) << "before: " << marksBefore.text << "\nafter: " << marksAfter.text;
    EXPECT_FALSE(contains(heard, u"common")) << marksAfter.text;

    EXPECT_EQ(recognizer.decodeFile(plain, {}).text, plainBefore.text);
    EXPECT_EQ(recognizer.decodersCreated(), 2u);
}

// A decoder made with a vocabulary is replaced by one with the user's new word, which the
// dictionary and the installed model lack: it is pronounced from its parts and heard.
TEST(RecognizerVocabulary, ANewMyWordReachesTheNextDecoder)
{
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    if (recognizer.ensureAssets())
        GTEST_SKIP() << "the installed model is missing";
    ASSERT_NO_FATAL_FAILURE(changeVocabularyAndWaitForRenewal(recognizer, {}));
    const FileDecode before = recognizer.decodeFile(myWord, {});
    ASSERT_EQ(before.status, FileDecodeStatus::decoded);
    EXPECT_FALSE(contains(wordsOf(before.text), u"sayloft")) << before.text;

    ASSERT_NO_FATAL_FAILURE(changeVocabularyAndWaitForRenewal(recognizer, { QStringLiteral("Sayloft") }));
    const FileDecode after = recognizer.decodeFile(myWord, {});
    ASSERT_EQ(after.status, FileDecodeStatus::decoded);
    EXPECT_TRUE(contains(wordsOf(after.text), u"sayloft")) << "before: " << before.text << "\nafter: " << after.text;
    EXPECT_EQ(recognizer.decodersCreated(), 3u);
}

} // namespace
} // namespace sayloft
