/*
 * Exercises the accuracy test from its pure scoring functions up to the window that shows it. The
 * scoring cases check bands, percentages and word comparison directly. The fixture then joins a
 * real model and view to fake audio, a fake transcription engine and callbacks that record emails,
 * copied text and save dialogs. Tests change the model or click a button, then look widgets up by
 * object name; each lookup rebuilds the view first, so what is found reflects the model at that
 * moment. A session has to be started before scores are planted, because they are written straight
 * into it.
 */
#include "audio/AudioRecorder.h"
#include "platform/SettingsFile.h"
#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabSettingsCard.h"
#include "ui/accuracylab/AccuracyLabView.h"
#include "ui/accuracylab/AccuracyLabViewParts.h"
#include "ui/accuracylab/AccuracyScoring.h"
#include "ui/common/NamedColors.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/TempHome.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace AccuracyScoring;

// Books every error as a substitution and the rest as hits, so 20 words with 3 errors give 17
// hits. Hits stop at 0 when errors outnumber the words. The id must name an existing phrase, since
// the lookup is dereferenced unchecked.
AccuracyStoredResult counts(int refWords, int errors, const QString& id = "everyday-01")
{
    AccuracyStoredResult r;
    r.phraseID = id;
    r.category = AccuracyPhrase::phrase(id)->category;
    r.referenceWords = refWords;
    r.substitutions = errors;
    r.hits = std::max(0, refWords - errors);
    return r;
}

struct BandCase {
    int refWords;
    int errors;
    Band band;
    int percent;
};

TEST(AccuracyScoring, BandsAndPercentOfAStoredResult)
{
    // The band comes from the unrounded accuracy, the percentage from the rounded one: 151 errors
    // in 1000 words is 0.849, which shows as 85 yet falls below the 0.85 limit of worthReviewing.
    // With no reference words, a result without errors counts as perfect and one with errors as 0.
    // Nine errors in five words would be negative, and the percentage is held at 0.
    const BandCase cases[] = {
        {20, 0, Band::strong, 100},
        {20, 1, Band::strong, 95},          // exactly 0.95
        {20, 3, Band::worthReviewing, 85},  // exactly 0.85
        {20, 4, Band::needsWork, 80},
        {1000, 151, Band::needsWork, 85},   // 0.849
        {0, 0, Band::strong, 100},
        {0, 2, Band::needsWork, 0},
        {5, 9, Band::needsWork, 0},         // negative accuracy
    };
    for (const BandCase& c : cases) {
        const AccuracyStoredResult r = counts(c.refWords, c.errors);
        EXPECT_EQ(bandOf(accuracyOf(r)), c.band) << c.refWords << "/" << c.errors;
        EXPECT_EQ(percentOf(r), c.percent) << c.refWords << "/" << c.errors;
    }
}

TEST(AccuracyScoring, PercentTextRoundsHalvesAway)
{
    // 0.875 and 0.125 are exact in binary, so 87.5 and 12.5 are true halves. The second tells the
    // rounding rules apart: rounding to even would give 12, not 13.
    const std::pair<double, const char*> cases[] = {{0.875, "88%"}, {0.125, "13%"}, {1, "100%"}, {0, "0%"}, {0.994, "99%"}};
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(percentString(fraction), text) << fraction;
    // NaN has no meaningful rounding, so it needs its own answer in place of a number.
    EXPECT_EQ(percentString(std::numeric_limits<double>::quiet_NaN()), "0%");
}

TEST(AccuracyScoring, ComparisonMarksEachWord)
{
    // The alignment gives a match, a substitution (cat heard as hat), a match and an insertion. A
    // substitution shows the heard word, not the expected one, and each run carries its own
    // trailing space.
    const WER::Result result = WER::compute(u"the cat sat", u"the hat sat down");
    QString text;
    for (const ComparisonRun& run : comparisonRuns(result))
        text += run.text;
    EXPECT_EQ(text, QStringLiteral("\u2713the ~hat \u2713sat +down "));
    QString deleted;
    // A deletion has no heard word, so the reference word is shown behind a minus sign (U+2212,
    // not a hyphen).
    for (const ComparisonRun& run : comparisonRuns(WER::compute(u"a b c", u"a c")))
        deleted += run.text;
    EXPECT_EQ(deleted, QStringLiteral("\u2713a \u2212b \u2713c "));
    const QString html = AccuracyLabParts::comparisonHtml(result);
    EXPECT_TRUE(html.contains(NamedColors::scoreStrong.resolve().name()));
    EXPECT_TRUE(html.contains(NamedColors::scoreWorthReviewing.resolve().name()));
}

// Holds everything the model borrows. The services carry raw pointers to the recorder, engine and
// settings, and lambdas that capture the fixture, so all of these must outlive the model.
class AccuracyLabViewTest : public ::testing::Test {
protected:
    AccuracyLabViewTest()
    {
        audio.list.sources = {testing::FakeAudioSystem::builtInMic(16000)};
        recorder = std::make_unique<AudioRecorder>(audio, std::make_unique<testing::ManualStopQueue>());
        AccuracyLabModel::Services services;
        services.recorder = recorder.get();
        services.stt = &stt;
        services.defaults = &defaults;
        services.supportAddress = "support@example.com";
        // A constant seed keeps whatever the model draws with it the same from run to run.
        services.drawSeed = [] { return uint64_t{0}; };
        // Stores the completion instead of calling it, so a test decides when the hand-off ends
        // and how. The return value says whether it started at all, which is a separate failure
        // from a bad completion.
        services.openEmail = [this](const QString& recipient, const QString& subject, const QString& body,
                                 std::function<void(HandoffResult)> completion) {
            opened.push_back({ recipient, subject, body, std::move(completion) });
            return handoffStarts;
        };
        services.copyText = [this](const QString& text) { copied.push_back(text); };
        services.chooseSaveFile = [this] {
            ++saveDialogs;
            return saveTo;
        };
        model = std::make_unique<AccuracyLabModel>(std::move(services));
        view = std::make_unique<AccuracyLabView>(*model);
    }
    ~AccuracyLabViewTest() override
    {
        // The view refers to the model, so it goes first. Both are reset here because the members
        // the callbacks write to, such as opened and copied, are declared after them and would
        // otherwise be destroyed while the model still exists.
        view.reset();
        model.reset();
    }

    template <typename T = QWidget>
    T* find(const QString& name)
    {
        // Rebuilding first makes changes made behind the view's back visible. It also means a
        // widget pointer from an earlier lookup should not be used after the next one. A missing
        // widget gives null, which the tests use to check absence.
        view->rebuild();
        return view->findChild<T*>(name);
    }
    QString text(const QString& name)
    {
        // A missing label yields a marker text rather than a null dereference, so a test can also
        // expect the marker to prove that no label is there.
        auto* l = find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<missing>");
    }
    void scoreAll(const std::vector<QString>& ids)
    {
        // Writes past the model's const access, with no recording and no notice to the model; the
        // next find picks the scores up. Each phrase gets 10 of 10 words right. Existing scores
        // for the same ids are replaced.
        auto& results = const_cast<AccuracyStudySession&>(*model->session()).results;
        for (const QString& id : ids)
            results[id] = counts(10, 0, id);
    }

    // Declared first because the settings path below is built from it during construction.
    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults{home.configHome() + "/defaults.json"};
    testing::FakeAudioSystem audio;
    std::unique_ptr<AudioRecorder> recorder;
    testing::FakeTranscriptionEngine stt;
    std::unique_ptr<AccuracyLabModel> model;
    std::unique_ptr<AccuracyLabView> view;
    // One call of openEmail: the draft as the model wrote it, plus the completion still waiting to
    // be called.
    struct Handoff {
        QString recipient, subject, body;
        std::function<void(HandoffResult)> completion;
    };
    std::vector<Handoff> opened;
    bool handoffStarts = true;
    std::vector<QString> copied;
    QString saveTo; // where the save dialog is answered with; empty: cancelled
    int saveDialogs = 0;
};

TEST_F(AccuracyLabViewTest, IntroOffersResumeOnlyWithASavedTest)
{
    EXPECT_TRUE(find<QPushButton>("startNewTest"));
    EXPECT_FALSE(find<QPushButton>("resumeSavedTest"));
    find<QPushButton>("startNewTest")->click();
    EXPECT_TRUE(find("runningSection"));

    // A new model over the saved test offers it.
    view.reset();
    model.reset();
    AccuracyLabModel::Services services;
    services.recorder = recorder.get();
    services.stt = &stt;
    // The same settings object as before is what carries the saved test over to the new model. The
    // email, copy and save callbacks stay unset, as this test presses none of their buttons.
    services.defaults = &defaults;
    model = std::make_unique<AccuracyLabModel>(std::move(services));
    view = std::make_unique<AccuracyLabView>(*model, nullptr);
    EXPECT_TRUE(find<QPushButton>("resumeSavedTest"));
}

TEST_F(AccuracyLabViewTest, RunningSectionFollowsTheModel)
{
    model->startNewTest();
    // The model's index starts at 0 while the counter and the progress bar start at 1, so index 0
    // reads as phrase 1.
    EXPECT_EQ(text("phraseCounter"), "Phrase 1 of 18");
    EXPECT_EQ(find<QProgressBar>("studyProgress")->value(), 1);
    EXPECT_EQ(find<QProgressBar>("studyProgress")->maximum(), 18);
    EXPECT_EQ(text("phraseTier"), "Core test");
    EXPECT_TRUE(find("symbol:circle.fill"));
    EXPECT_EQ(find<QPushButton>("record")->text(), "Record");
    EXPECT_TRUE(find("hint"));
    EXPECT_FALSE(find<QPushButton>("previous")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("next")->isEnabled());
    EXPECT_TRUE(text("scoredLine").startsWith("0 phrases scored."));

    // A planted score has no word comparison behind it, as after a resume, so the panel appears
    // with a note to record again.
    scoreAll({"everyday-01"});
    EXPECT_EQ(find<QPushButton>("record")->text(), "Record Again");
    EXPECT_TRUE(find("resultPanel"));
    EXPECT_TRUE(find("recordAgainNote")) << "a stored score without a fresh comparison";
    EXPECT_FALSE(find("hint"));
    EXPECT_TRUE(find<QPushButton>("next")->isEnabled());
    EXPECT_TRUE(text("scoredLine").startsWith("1 phrase scored."));

    model->startRecording();
    EXPECT_TRUE(find<QPushButton>("stopAndScore"));
    EXPECT_TRUE(find<QPushButton>("cancel"));
    EXPECT_TRUE(find("listening"));
    EXPECT_FALSE(find<QPushButton>("record"));
    // Moving on is blocked during a recording even though this phrase already has a score.
    EXPECT_FALSE(find<QPushButton>("next")->isEnabled());
    EXPECT_TRUE(find("resultPanel")) << "the panel stays while recording";
    find<QPushButton>("cancel")->click();
    EXPECT_TRUE(find<QPushButton>("record"));

    // Seventeen steps from index 0 reach index 17, the last phrase. Phrases 2 to 18 have no score:
    // the model's next() does not ask for one, unlike the button, which is disabled without it.
    for (int k = 0; k < 17; ++k)
        model->next();
    EXPECT_EQ(text("phraseCounter"), "Phrase 18 of 18");
    EXPECT_EQ(find<QProgressBar>("studyProgress")->value(), 18);
    EXPECT_EQ(text("phraseTier"), "Challenge");
    EXPECT_TRUE(find("symbol:sparkles"));
}

TEST_F(AccuracyLabViewTest, CheckpointAndResultsButtons)
{
    model->startNewTest();
    std::vector<QString> core;
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases())
        core.push_back(phrase.id);
    scoreAll(core);
    // Eleven steps lead to index 11, the last core phrase. There the plain next button gives way
    // to a choice between the core results and the challenges.
    for (int k = 0; k < 11; ++k)
        model->next();
    EXPECT_TRUE(find<QPushButton>("seeCoreResults"));
    EXPECT_FALSE(find<QPushButton>("next"));
    find<QPushButton>("tryChallenges")->click();
    EXPECT_EQ(model->index(), 12);

    // Scores the challenges too and rewrites the core scores with the same values. Five steps from
    // index 12 then reach index 17, where the results button appears.
    scoreAll(model->session()->selectedPhraseIDs);
    for (int k = 0; k < 5; ++k)
        model->next();
    find<QPushButton>("seeResults")->click();
    EXPECT_EQ(model->phase(), AccuracyLabModel::Phase::summary);
    EXPECT_EQ(text("overallPercent"), "100% overall accuracy");
    EXPECT_EQ(text("completionLine"), "18 of 18 phrases completed");
    // Every selected phrase has a score by now, so no category may lack its card.
    for (const QString& category : AccuracyPhrase::categories())
        EXPECT_TRUE(find(QStringLiteral("categoryCard:") + category)) << category.toStdString();

    find<QPushButton>("emailResults")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].recipient, "support@example.com");
    EXPECT_EQ(opened[0].subject, model->emailSubject());
    EXPECT_EQ(opened[0].body, model->emailBody());
}

// "Email Results" that reaches no mail application says why, by cause, and offers copying or
// saving the results; a draft that reached the mail application shows nothing more.
TEST_F(AccuracyLabViewTest, EmailResultsThatFailsSaysWhyAndOffersCopyAndSave)
{
    model->startNewTest();
    scoreAll(model->session()->selectedPhraseIDs);
    model->finish();
    ASSERT_EQ(model->phase(), AccuracyLabModel::Phase::summary);
    const QString address = "support@example.com";
    // An empty result means the completion is never called, so the model has to report the failure
    // from the false return alone. An empty message means no line and no copy or save buttons.
    struct Case {
        const char* name;
        bool starts;
        std::optional<HandoffResult> result;
        std::optional<QString> message;
    };
    const Case cases[] = {
        { "handed off", true, HandoffResult::handedOff, std::nullopt },
        { "no mail application", true, HandoffResult::noApplication, AccuracyLabModel::noMailApplicationMessage(address) },
        { "the mail application failed", true, HandoffResult::failed, AccuracyLabModel::emailFailedMessage(address) },
        { "xdg-email could not start", false, std::nullopt, AccuracyLabModel::emailFailedMessage(address) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that opened[0] is the hand-off of this click.
        opened.clear();
        handoffStarts = c.starts;
        find<QPushButton>("emailResults")->click();
        ASSERT_EQ(opened.size(), 1u);
        if (c.result)
            opened[0].completion(*c.result);
        EXPECT_EQ(model->shareMessage(), c.message);
        EXPECT_EQ(text("shareMessage"), c.message.value_or("<missing>"));
        EXPECT_EQ(find<QPushButton>("copyResults") != nullptr, c.message.has_value());
        EXPECT_EQ(find<QPushButton>("saveResults") != nullptr, c.message.has_value());
    }

    const QString report = model->emailSubject() + "\n\n" + model->emailBody();
    // Relies on the last case above having left a failure message, since the copy and save buttons
    // exist only alongside one.
    find<QPushButton>("copyResults")->click();
    EXPECT_EQ(copied, std::vector<QString> { report });
    EXPECT_EQ(text("shareMessage"), AccuracyLabModel::resultsCopiedMessage(address));
    saveTo = home.root() + "/results.txt";
    find<QPushButton>("saveResults")->click();
    EXPECT_EQ(saveDialogs, 1);
    QFile file(saveTo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), report);

    // A hand-off that ends after the window moved on changes nothing.
    handoffStarts = true;
    opened.clear();
    find<QPushButton>("emailResults")->click();
    // Leaves the summary while the completion is still held in opened, so the call below arrives
    // late, for a screen that is no longer shown.
    model->reviewPhrases();
    opened[0].completion(HandoffResult::noApplication);
    EXPECT_EQ(model->phase(), AccuracyLabModel::Phase::running);
    EXPECT_EQ(model->shareMessage(), std::nullopt);
}

// After "Save Results…" the card's line says where the results went, or that they could not be
// saved there; a cancelled dialog leaves the line as it was.
TEST_F(AccuracyLabViewTest, SaveResultsSaysWhereTheyWentOrThatTheyWereNotSaved)
{
    model->startNewTest();
    scoreAll(model->session()->selectedPhraseIDs);
    model->finish();
    // A hand-off that fails to start is the quickest way to bring up the copy and save buttons.
    handoffStarts = false;
    find<QPushButton>("emailResults")->click();
    find<QPushButton>("copyResults")->click();
    const QString copiedLine = AccuracyLabModel::resultsCopiedMessage("support@example.com");
    ASSERT_EQ(text("shareMessage"), copiedLine);
    const QString report = model->emailSubject() + "\n\n" + model->emailBody();

    const QString saved = home.root() + "/My results.txt";
    const QString missingFolder = home.root() + "/gone/results.txt";
    struct Case {
        const char* name;
        QString chosen;
        QString line;
        bool written;
    };
    // The order matters: the cancelled case must run first, while the copied line is still
    // showing. The failed case then has to replace the line left by the successful save.
    const Case cases[] = {
        { "cancelled", QString(), copiedLine, false },
        { "saved", saved, "Results saved to " + saved + ".", true },
        { "the folder is gone", missingFolder, "Couldn't save the results to " + missingFolder + ".", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveTo = c.chosen;
        find<QPushButton>("saveResults")->click();
        EXPECT_EQ(text("shareMessage"), c.line);
        QFile file(c.chosen);
        EXPECT_EQ(file.exists(), c.written);
        if (c.written) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(file.readAll()), report);
        }
    }
}

// A double click on a button lands its second click before the view is rebuilt: the controls
// built for the model as it was take no more clicks.
TEST_F(AccuracyLabViewTest, SecondClickOfADoubleClickActsOnce)
{
    model->startNewTest();
    std::vector<QString> core;
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases())
        core.push_back(phrase.id);
    scoreAll(core);
    // Ten steps give index 10, one short of the last core phrase, so a second effective click
    // would pass the checkpoint.
    for (int k = 0; k < 10; ++k)
        model->next();
    // Kept in a variable on purpose: looking the button up again between the clicks would rebuild
    // the view and hand out a fresh one.
    QPushButton* next = find<QPushButton>("next");
    ASSERT_TRUE(next);
    next->click();
    next->click(); // the same, not yet rebuilt button
    EXPECT_EQ(model->index(), 11) << "phrase 12 is not skipped";
    EXPECT_TRUE(find<QPushButton>("seeCoreResults"));

    QPushButton* challenges = find<QPushButton>("tryChallenges");
    challenges->click();
    challenges->click();
    EXPECT_EQ(model->index(), 12) << "the first challenge is not skipped";
}

TEST_F(AccuracyLabViewTest, SummaryShowsOnlyScoredCategories)
{
    model->startNewTest();
    std::vector<QString> core;
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases())
        if (phrase.category != "Names")
            core.push_back(phrase.id);
    scoreAll(core);
    // A reference into the live session, so clearing it further down also changes what the summary
    // is built from.
    auto& results = const_cast<AccuracyStudySession&>(*model->session()).results;
    // Words are pooled across the category: 0 of 9 and 8 of 8 make 8 of 17, or 47%. Averaging the
    // two phrases would give 50%. The phrase with no word right still counts as completed.
    results["names-01"] = counts(9, 9, "names-01");
    results["names-02"] = counts(8, 0, "names-02");
    model->finish();
    EXPECT_EQ(text("completionLine"), "12 of 18 phrases completed");
    EXPECT_TRUE(find("categoryCard:Names"));
    EXPECT_EQ(find("categoryCard:Names")->findChild<QLabel*>("categoryPercent")->text(), "47%");
    results.clear();
    EXPECT_FALSE(find("categoryCard:Names")) << "no score, no card";
}

TEST(AccuracyLabSettingsCard, ButtonStartsTheTest)
{
    int started = 0;
    AccuracyLabSettingsCard card([&] { ++started; });
    auto* button = card.findChild<QPushButton*>("startAccuracyTest");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Start accuracy test\u2026"));
    button->click();
    EXPECT_EQ(started, 1);
    // Gathers the text of every label, so the wording is checked without depending on object names
    // or order.
    QStringList texts;
    for (QLabel* label : card.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Read short phrases aloud and review your results."));
    EXPECT_TRUE(texts.contains("About 4 minutes for the core test"));
    EXPECT_TRUE(texts.contains("The guided test opens in its own window. Use its Record button to speak."));
}

} // namespace
} // namespace sayloft
