// The tray window's models without a window: events, the cleanup level, the recent list, the
// Writing Tools row, and My Words' fields, adds and removals over a real dictionary and history.
#include "feedback/WritingToolsReview.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/common/CleanupLevelHelp.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/mywords/MyWordsModel.h"

#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;

// Runs the tray window's model and the word list's model over real settings, dictionary and
// history, kept in a temporary home. Hooks take the application's place: they append events and
// copied texts to the fixture's lists, which the tests compare whole, so order and repeats count.
// Home must be declared before defaults, and defaults before the three stores that read it. The
// models get references to these stores, and several tests change a store directly to see that the
// model follows. Signal counts show that setting an equal value sends nothing.
class TrayWindowModelsTest : public ::testing::Test {
protected:
    HistoryStore::Item item(const QString& text)
    {
        HistoryStore::Item i;
        // Each item gets its own id, so two dictations with the same text stay separate. The date
        // has whole seconds only, so items made in one test may share it, and the order of the
        // add() calls is what makes one newer.
        i.id = QUuid::createUuid();
        i.text = text;
        i.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        return i;
    }
    // Adds so that the first text given ends up newest.
    void dictate(std::initializer_list<QString> newestFirst)
    {
        std::vector<QString> texts(newestFirst);
        // Walks backwards: for { "six", ..., "one" } it adds "one" first and "six" last, so "six"
        // becomes the newest item.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            history.add(item(*it));
    }
    TrayWindowContentModel::Hooks hooks()
    {
        TrayWindowContentModel::Hooks h;
        // The lambdas hold this, so a model using them must not outlive the fixture. The two
        // Writing Tools hooks are left unset, which a test below relies on.
        h.record = [this](Event e) { events.push_back(e); };
        h.copyText = [this](const QString& t) { copied.push_back(t); };
        return h;
    }

    testing::TempHome home;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    AppSettings settings { defaults, [](bool) {} };
    CorrectionsDictionary dictionary { defaults };
    HistoryStore history { defaults };
    std::vector<Event> events;
    std::vector<QString> copied;
};

TEST_F(TrayWindowModelsTest, OpeningSwitchingAndClosingRecordTheirEvents)
{
    TrayWindowContentModel model(settings, history, hooks());
    model.shown();
    model.setShowingMyWords(true);
    model.setShowingMyWords(true); // no change, no event
    model.hidden();
    model.shown(); // opens on the tab last chosen
    model.setShowingMyWords(false);
    // Each shown() gives two events, the opening and the current tab. Traced: opened and Dictate,
    // then My Words for the first switch, nothing for the repeat, closed, opened and My Words, and
    // at last Dictate, which makes seven.
    EXPECT_EQ(events, (std::vector<Event> { Event::menuOpened, Event::menuDictate, Event::menuMyWords, Event::menuClosed,
                          Event::menuOpened, Event::menuMyWords, Event::menuDictate }));
}

TEST_F(TrayWindowModelsTest, CleanupLevelIsTheSettingAndItsHelpFollowsIt)
{
    TrayWindowContentModel model(settings, history, hooks());
    // Nothing is stored in the fresh home yet, so this is the default level.
    EXPECT_EQ(settings.cleanupLevel(), CleanupLevel::light);
    EXPECT_FALSE(model.showsFormatCaption());
    model.chooseCleanupLevel(CleanupLevel::format);
    EXPECT_EQ(settings.cleanupLevel(), CleanupLevel::format);
    // The level is stored as a word under this key, so both are part of the settings file's
    // format. Renaming either would lose a user's earlier choice.
    EXPECT_EQ(defaults.stringValue("cleanupLevel"), "format");
    EXPECT_TRUE(model.showsFormatCaption());
    // Set on the settings and not through the model, so the caption below has to come from the
    // setting itself and not from a copy in the model.
    settings.setCleanupLevel(CleanupLevel::medium); // an old stored value: Format's help, no caption
    EXPECT_FALSE(model.showsFormatCaption());

    const std::pair<CleanupLevel, QString> helps[] = { { CleanupLevel::none, TrayWindowTexts::offHelp },
        { CleanupLevel::light, TrayWindowTexts::tidyHelp }, { CleanupLevel::format, TrayWindowTexts::formatHelp },
        { CleanupLevel::medium, TrayWindowTexts::formatHelp } };
    for (const auto& [level, help] : helps)
        EXPECT_EQ(CleanupLevelHelp::forLevel(level), help);
    // Three texts for four levels: medium shares Format's help and must not add it a second time.
    EXPECT_EQ(CleanupLevelHelp::allLevels(),
        TrayWindowTexts::offHelp + "\n\n" + TrayWindowTexts::tidyHelp + "\n\n" + TrayWindowTexts::formatHelp);
}

TEST_F(TrayWindowModelsTest, RecentListShowsTheNewestFourAndItsHeightFollowsTheHistory)
{
    // An empty list is as high as a list of one. The second item adds 56, the third just 52, and
    // from there the height stays at 220 however long the history gets.
    const std::pair<size_t, int> heights[] = { { 0, 112 }, { 1, 112 }, { 2, 168 }, { 3, 220 }, { 4, 220 }, { 50, 220 } };
    for (const auto& [n, height] : heights)
        EXPECT_EQ(TrayWindowContentModel::recentListHeight(n), height) << n;

    TrayWindowContentModel model(settings, history, hooks());
    // The model is built before anything is dictated, so the later call has to read the history
    // afresh to see the new items.
    EXPECT_TRUE(model.recentItems().empty());
    dictate({ "six", "five", "four", "three", "two", "one" });
    const auto recent = model.recentItems();
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent[0].text, "six");
    // Of six dictations the newest four are six, five, four and three, so the last index holds
    // "three".
    EXPECT_EQ(recent[3].text, "three");

    // A click copies the whole text, unchanged, however it is drawn.
    const QString long8000 = QString(7990, QChar('x')) + "\n  end  ";
    // The line break and the trailing blanks are there to be lost: a copy() that passed on a
    // trimmed or shortened text would fail the comparison.
    dictate({ long8000 });
    model.copy(model.recentItems()[0]);
    // Copying the same item twice gives two entries, so a repeated click is not swallowed.
    model.copy(model.recentItems()[0]);
    EXPECT_EQ(copied, (std::vector<QString> { long8000, long8000 }));
}

TEST_F(TrayWindowModelsTest, WritingToolsRowExplainsWhyItCannotBeUsed)
{
    bool available = false;
    std::vector<QString> reviewed;
    TrayWindowContentModel::Hooks h = hooks();
    // Captures the flag by reference, so the test can switch it after the model is built. The
    // model has to ask the hook each time and not remember the first answer.
    h.writingToolsAvailable = [&] { return available; };
    h.reviewWithWritingTools = [&](const QString& t) { reviewed.push_back(t); };
    TrayWindowContentModel model(settings, history, h);

    available = true;
    EXPECT_FALSE(model.canReview());
    EXPECT_EQ(model.writingToolsCaption(), TrayWindowTexts::dictateFirst); // wins over anything else
    available = false;
    EXPECT_EQ(model.writingToolsCaption(), TrayWindowTexts::dictateFirst);

    // A blank dictation still counts as history, so the caption moves on from asking for a first
    // dictation to the next reason, that the tools are unavailable.
    dictate({ "   " });
    EXPECT_EQ(model.writingToolsCaption(), TrayWindowTexts::writingToolsUnavailable);
    available = true;
    EXPECT_FALSE(model.canReview()); // only white space
    // No caption here although a review is impossible: white space alone blocks the review but has
    // no explanation of its own.
    EXPECT_EQ(model.writingToolsCaption(), std::nullopt);
    // Called although canReview() is false, to show that reviewLatest() makes the check itself and
    // doesn't leave it to the button.
    model.reviewLatest();
    EXPECT_TRUE(reviewed.empty());

    dictate({ " Hello there " });
    EXPECT_TRUE(model.canReview());
    model.reviewLatest();
    EXPECT_EQ(reviewed, (std::vector<QString> { " Hello there " })); // untrimmed

    // Without the hooks it is unavailable.
    TrayWindowContentModel bare(settings, history, hooks());
    EXPECT_FALSE(bare.canReview());
    EXPECT_EQ(bare.writingToolsCaption(), TrayWindowTexts::writingToolsUnavailable);

    // Asked as the application asks on Linux, which has no Writing Tools: never offered, even
    // with a review hook.
    TrayWindowContentModel::Hooks linuxHooks = hooks();
    linuxHooks.writingToolsAvailable = [] { return WritingToolsReview::isAvailable(); };
    linuxHooks.reviewWithWritingTools = [&](const QString& t) { reviewed.push_back(t); };
    TrayWindowContentModel onLinux(settings, history, linuxHooks);
    EXPECT_FALSE(onLinux.canReview());
    EXPECT_EQ(onLinux.writingToolsCaption(), TrayWindowTexts::writingToolsUnavailable);
    onLinux.reviewLatest();
    // The single entry is the one from the first model. The call just before added nothing, even
    // though its hook writes to the same list.
    EXPECT_EQ(reviewed.size(), 1u);
}

TEST_F(TrayWindowModelsTest, StatusLineFollowsTheSettingsAndTheController)
{
    TrayWindowContentModel model(settings, history, hooks());
    // Counts each change that may alter the line. The totals below are running ones, as the spy
    // isn't cleared in between.
    QSignalSpy changed(&model, &TrayWindowContentModel::statusChanged);
    EXPECT_EQ(model.statusLine(), QStringLiteral("Ready \u2014 hold ") + TrayWindowStatus::keyLabel(settings.hotkey()) + " to talk");
    // Changed on the settings alone. The model has to pass this on as a signal of its own, the
    // first of those counted below.
    settings.setRecordingMode(RecordingMode::toggle);
    EXPECT_TRUE(model.statusLine().startsWith(QStringLiteral("Ready \u2014 tap ")));
    // The status is the same in both calls. The flag alone decides between the line for a starting
    // microphone and the one for listening.
    model.setDictationState(DictationStatus::recording(), false);
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::startingMicrophone);
    model.setDictationState(DictationStatus::recording(), true);
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::listening);
    model.setDictationState(DictationStatus::recording(), true); // equal: no signal
    // The mode change, the start of recording and the flag turning true make 3. The repeated call
    // adds none.
    EXPECT_EQ(changed.count(), 3);

    // No microphone: the idle line says so (a dictation's own lines still win), and goes back
    // to Ready when one appears.
    model.setMicrophoneMissing(true);
    // The recording's line stays, yet the change is still signalled: it counts towards the total
    // of 6 below.
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::listening);
    model.setDictationState(DictationStatus::idle(), false);
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::noMicrophone);
    model.setMicrophoneMissing(true); // equal: no signal
    model.setMicrophoneMissing(false);
    EXPECT_TRUE(model.statusLine().startsWith(QStringLiteral("Ready \u2014 tap ")));
    // Three more than before: the microphone missing, the return to idle and the microphone back.
    // The repeated call in the middle adds none.
    EXPECT_EQ(changed.count(), 6);

    // Muted: the idle line says so while it lasts; a microphone that is gone says that first.
    model.setMicrophoneSilence(MicrophoneSilence::muted);
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::microphoneMuted);
    model.setMicrophoneMissing(true);
    // The muted state is kept while the missing microphone hides it, as the next two calls show:
    // setting muted again is no change once the microphone is back.
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::noMicrophone);
    model.setMicrophoneMissing(false);
    model.setMicrophoneSilence(MicrophoneSilence::muted); // equal: no signal
    // Unmuted with its volume at zero: the line changes to what is left to do.
    model.setMicrophoneSilence(MicrophoneSilence::zeroVolume);
    EXPECT_EQ(model.statusLine(), TrayWindowTexts::microphoneAtZeroVolume);
    model.setMicrophoneSilence(MicrophoneSilence::none);
    EXPECT_TRUE(model.statusLine().startsWith(QStringLiteral("Ready \u2014 tap ")));
    // Five more than the 6 above: muted, missing, back again, zero volume and none.
    EXPECT_EQ(changed.count(), 11);
}

// Adds the word model on top of the stores of the base class, which are constructed before it. Its
// events go to the same list as the tray model's.
class MyWordsModelTest : public TrayWindowModelsTest {
protected:
    MyWordsModel words { dictionary, history, [this](Event e) { events.push_back(e); } };
};

TEST_F(MyWordsModelTest, AddTrimsSavesConfirmsAndEmptiesTheFields)
{
    QSignalSpy focus(&words, &MyWordsModel::rightFieldFocusRequested);
    // The blanks around the phrase must be gone in the stored entry and in the confirmation, while
    // the one inside it stays.
    words.setNewWrong(" chat gpt ");
    words.setNewRight("ChatGPT");
    ASSERT_FALSE(words.isAddDisabled());
    words.add();
    EXPECT_EQ(words.lastAdded(), QStringLiteral("\u201Cchat gpt\u201D \u2192 \u201CChatGPT\u201D"));
    EXPECT_EQ(words.newWrong(), "");
    EXPECT_EQ(words.newRight(), "");
    EXPECT_EQ(words.listHeading(), "Words I fix (1)");
    ASSERT_EQ(dictionary.entries().size(), 1u);
    EXPECT_EQ(dictionary.entries()[0].wrong, "chat gpt");
    EXPECT_EQ(focus.count(), 0); // the focus stays where it is

    // The same phrase in other case replaces the entry.
    words.setNewWrong("CHAT GPT");
    words.setNewRight("ChatGPT");
    words.add();
    EXPECT_EQ(dictionary.entries().size(), 1u);
    // The confirmation and the stored entry take the new spelling: case is ignored to find the old
    // entry but kept in what is saved.
    EXPECT_EQ(words.lastAdded(), QStringLiteral("\u201CCHAT GPT\u201D \u2192 \u201CChatGPT\u201D"));

    // Stored: a new dictionary over the same file reads it back.
    CorrectionsDictionary reread(defaults);
    ASSERT_EQ(reread.entries().size(), 1u);
    EXPECT_EQ(reread.entries()[0].wrong, "CHAT GPT");

    // Removing the last entry: the plain heading; the confirmation stays.
    words.remove(dictionary.entries()[0].id);
    EXPECT_EQ(words.listHeading(), "Words I fix");
    EXPECT_TRUE(words.lastAdded().has_value());
    // Replacing an entry is recorded as a second add, with no removal in between. The one removal
    // comes from the explicit call.
    EXPECT_EQ(events, (std::vector<Event> { Event::wordAdded, Event::wordAdded, Event::wordRemoved }));
}

TEST_F(MyWordsModelTest, BlankFieldsAddNothing)
{
    // The last pair holds U+3000, the ideographic space, so blank means Unicode white space and
    // not just the ASCII kind. Either field being blank is enough to block the add.
    const std::pair<QString, QString> blanks[] = { { "", "x" }, { "   ", "x" }, { "x", "" }, { "x", " \n\t" },
        { "\u3000", "x" } };
    for (const auto& [wrong, right] : blanks) {
        words.setNewWrong(wrong);
        words.setNewRight(right);
        EXPECT_TRUE(words.isAddDisabled()) << wrong.toStdString() << "|" << right.toStdString();
        // Called in spite of the disabled state, so the refusal has to sit in add() itself. No
        // entry, confirmation or event may come of it.
        words.add();
    }
    EXPECT_TRUE(dictionary.entries().empty());
    EXPECT_FALSE(words.lastAdded().has_value());
    EXPECT_TRUE(events.empty());
}

TEST_F(MyWordsModelTest, UnusualEntriesAreKeptAsTyped)
{
    const QString longWord(10000, QChar('w'));
    // The first pair looks like a regular expression and its replacement, and has to be stored as
    // plain text. The emoji takes two UTF-16 units in a QString, and the long word would reveal a
    // length limit.
    const std::pair<QString, QString> pairs[] = { { "a.b*(c)", "$1 \\0" }, { QStringLiteral("smile \U0001F600"), "grin" },
        { longWord, "short" } };
    for (const auto& [wrong, right] : pairs) {
        words.setNewWrong(wrong);
        words.setNewRight(right);
        words.add();
    }
    ASSERT_EQ(dictionary.entries().size(), 3u);
    EXPECT_EQ(dictionary.entries()[0].right, "$1 \\0");
    // New entries go to the end of the list, so the third pair is at index 2.
    EXPECT_EQ(dictionary.entries()[2].wrong, longWord);

    std::vector<CorrectionsDictionary::Entry> many = dictionary.entries();
    for (int i = 0; i < 1000; ++i)
        many.push_back({ QUuid::createUuid(), QStringLiteral("word %1").arg(i), QStringLiteral("Word%1").arg(i) });
    // Goes past the word model, so its heading must count what the dictionary holds now: the 3
    // typed entries and 1000 more.
    dictionary.setEntries(std::move(many));
    EXPECT_EQ(words.listHeading(), "Words I fix (1003)");
}

TEST_F(MyWordsModelTest, PickingWordsFillsIHearAndAsksForTheSecondField)
{
    QSignalSpy focus(&words, &MyWordsModel::rightFieldFocusRequested);
    // The comma after GPT belongs to the sentence and does not reach the field, as the text after
    // the picks shows.
    const auto tokens = MishearReview::tokens("chat GPT, chat");
    words.pickToken(tokens[0]);
    words.pickToken(tokens[1]);
    // Picking the same word twice in a row must not give "chat GPT GPT". The field stays as it is,
    // but the request for focus is sent again.
    words.pickToken(tokens[1]);
    EXPECT_EQ(words.newWrong(), "chat GPT");
    EXPECT_EQ(focus.count(), 3); // also when the field did not change
    words.setNewRight("kept");
    // Clears the first field alone, so a correction already typed in the second survives a new
    // choice of words.
    words.clearWrong();
    EXPECT_EQ(words.newWrong(), "");
    EXPECT_EQ(words.newRight(), "kept");
}

TEST_F(MyWordsModelTest, OffersTheTwelveNewestDictations)
{
    EXPECT_TRUE(words.recentItems().empty());
    // Adds "0" to "29" in order, so "29" is the newest. Twelve items back from there end at 29 -
    // 11 = 18.
    for (int i = 0; i < 30; ++i)
        history.add(item(QString::number(i)));
    const auto recent = words.recentItems();
    ASSERT_EQ(recent.size(), 12u);
    EXPECT_EQ(recent.front().text, "29");
    EXPECT_EQ(recent.back().text, "18");
}

} // namespace
} // namespace sayloft
