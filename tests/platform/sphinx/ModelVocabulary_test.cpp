// The dictionary cut to the language model's words: what it keeps, when it is made again, and the
// full dictionary whenever the cut can't be had.
#include "platform/sphinx/ModelVocabulary.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace sayloft {
namespace {

namespace fs = std::filesystem;

// An ARPA model with six unigrams: the two sentence markers, which the dictionary below doesn't
// list, and four plain words. The count in "ngram 1=6" has to follow when a word is added or
// removed.
const char* const languageModel = "\\data\\\n"
                                  "ngram 1=6\n\n"
                                  "\\1-grams:\n"
                                  "-1.0 </s>\n"
                                  "-99 <s> 0.0\n"
                                  "-1.0 forward 0.0\n"
                                  "-1.0 go 0.0\n"
                                  "-1.0 meters 0.0\n"
                                  "-1.0 ten 0.0\n\n"
                                  "\\end\\\n";

// "gone" and "tenth" begin with the model's words "go" and "ten", so a cut that matched by prefix
// would wrongly keep them; "a" and "read" are not in the model at all.
const char* const dictionaryText = ";; a comment the reader skips\n"
                               "a AH\n"
                               "forward F AO R W ER D\n"
                               "go G OW\n"
                               "go(2) G OW W\n"
                               "gone G AO N\n"
                               "meters M IY T ER Z\n"
                               "read R EH D\n"
                               "ten T EH N\n"
                               "ten(x) T EH N\n"
                               "tenth T EH N TH\n";

// Gives an empty string for a file that can't be opened, so a missing file shows up as a failed
// comparison.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The body of a cut: everything after its first line, which says what it was made from.
std::string entries(const std::string& path)
{
    const std::string text = readAll(path);
    // Without a line break find gives npos, and npos + 1 wraps to 0, so the whole text comes back.
    return text.substr(text.find('\n') + 1);
}

// Each test gets a new fixture and so a new home with both model files in it. The cache folder is
// deliberately not made here: making it is part of what is tested.
class ModelVocabularyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(lm, languageModel);
        writeFile(dict, dictionaryText);
    }

    std::vector<std::string> filesInCache() const
    {
        std::vector<std::string> names;
        // Iterating over a folder that doesn't exist would throw; here it counts as having no
        // files.
        if (fs::is_directory(cache))
            for (const auto& entry : fs::directory_iterator(cache))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Members are initialised in this order: root is read from home, and the three paths are built
    // from root, so none may move above what it uses.
    testing::TempHome home;
    const std::string root = home.root().toStdString();
    const std::string lm = root + "/tiny.arpa";
    const std::string dict = root + "/tiny.dict";
    const std::string cache = root + "/cache/speech";
};

TEST_F(ModelVocabularyTest, CutKeepsTheLanguageModelsWordsInTheirOrder)
{
    const auto cut = vocabulary::matched(lm, dict, cache);
    EXPECT_EQ(cut.path, cache + "/" + vocabulary::cutFileName);
    EXPECT_EQ(cut.note, "cut dictionary made");
    // Alternative pronunciations stay with their word; "ten(x)" is a word of its own, not one.
    EXPECT_EQ(entries(cut.path), "forward F AO R W ER D\n"
                                 "go G OW\n"
                                 "go(2) G OW W\n"
                                 "meters M IY T ER Z\n"
                                 "ten T EH N\n");
    // rfind with position 0 can match only at the very start, which makes it a "starts with"
    // check.
    EXPECT_EQ(readAll(cut.path).rfind(";; ", 0), 0u) << "the first line is one the dictionary reader skips";
    EXPECT_EQ(filesInCache(), std::vector<std::string> { vocabulary::cutFileName }) << "no temporary file is left";
    struct stat info {};
    ASSERT_EQ(stat(cache.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ModelVocabularyTest, CutIsReusedUntilTheModelChanges)
{
    const auto first = vocabulary::matched(lm, dict, cache);
    // A stray file beside the cut must not keep it from being reused.
    writeFile(first.path + ".marker", "");
    const auto again = vocabulary::matched(lm, dict, cache);
    EXPECT_EQ(again.path, first.path);
    EXPECT_EQ(again.note, "cut dictionary reused");

    // "meters" is a word of the model, so the added pronunciation has to turn up in the new cut;
    // reusing the old one would lose it.
    std::ofstream(dict, std::ios::app) << "meters(2) M EH T ER Z\n";
    const auto remade = vocabulary::matched(lm, dict, cache);
    EXPECT_EQ(remade.note, "cut dictionary made");
    EXPECT_NE(entries(remade.path).find("meters(2) M EH T ER Z\n"), std::string::npos);

    // A cut left by something else under the same name is not trusted.
    writeFile(remade.path, "go G OW\n");
    // The text written above is a valid dictionary entry but lacks the first line naming its
    // sources. The cut is made again, and "forward" is back in it.
    EXPECT_EQ(vocabulary::matched(lm, dict, cache).note, "cut dictionary made");
    EXPECT_NE(entries(remade.path).find("forward"), std::string::npos);
}

TEST_F(ModelVocabularyTest, FullDictionaryWhenTheCutCantBeHad)
{
    // A plain file where a parent folder is needed, so that the cache folder below it can't be
    // created.
    writeFile(root + "/file", "");
    writeFile(root + "/garbage.arpa", "not a language model\n");
    writeFile(root + "/other.dict", "zebra Z IY B R AH\n");
    struct Case {
        const char* what;
        std::string lm, dict, cache, note;
    };
    const Case cases[] = {
        { "cache folder under a file", lm, dict, root + "/file/speech", "full dictionary: no cache folder for the cut" },
        { "no cache folder", lm, dict, "", "full dictionary: no cache folder for the cut" },
        { "no language model", root + "/missing.arpa", dict, cache, "full dictionary: the model's files can't be read" },
        { "no dictionary", lm, root + "/missing.dict", cache, "full dictionary: the model's files can't be read" },
        { "language model unreadable", root + "/garbage.arpa", dict, cache, "full dictionary: the language model can't be read" },
        { "no word in common", lm, root + "/other.dict", cache, "full dictionary: no word of the dictionary is in the language model" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cut = vocabulary::matched(c.lm, c.dict, c.cache);
        // The dictionary path comes back just as it was passed, even for "missing.dict", which
        // doesn't exist.
        EXPECT_EQ(cut.path, c.dict);
        EXPECT_EQ(cut.note, c.note);
        // The cache folder is shared by the four cases that pass it, so a leftover from one would
        // also fail those after it.
        EXPECT_TRUE(filesInCache().empty());
    }
}

} // namespace
} // namespace sayloft
