// The Accuracy Lab on the desktop rig, in this process over the real environment (X11 talk key,
// PulseAudio microphone, PocketSphinx): the window opened from its settings card pauses the talk
// key; every phrase of a test is read into the virtual microphone from festival recordings and
// scored; the results show the overall accuracy and every category; closing the window gives the
// talk key back. Screenshots of the introduction, a recording, a comparison and the results, in
// light and dark, and of the settings card. A resumed test finished with the pointer: a Numbers
// phrase read correctly, a double click on "Next", and the core checkpoint on phrase 12.
#include "app/AccuracyLabHost.h"
#include "app/AppEnvironment.h"
#include "pipeline/DictationController.h"
#include "platform/SettingsFile.h"
#include "platform/base/Clock.h"
#include "services/accuracy/AccuracyStudySessionStore.h"
#include "services/words/HistoryStore.h"
#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabView.h"
#include "ui/accuracylab/AccuracyLabWindow.h"

#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"
#include "desktop/HandlerlessDesktop.h"
#include "desktop/XInput.h"
#include "support/TempHome.h"
#include "TextTarget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::playIntoMicrophone;
using testing::pumpFor;
using testing::pumpUntil;
using State = AccuracyLabModel::State;

const QString recordings = QStringLiteral(SAYLOFT_SOURCE_DIR "/tests/desktop/data/accuracy-lab");

void talkKey(bool down)
{
    desktoptest::XInput x;
    ASSERT_TRUE(x.ok());
    x.key(XK_Control_R, down);
}

class AccuracyLabDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("SAYLOFT_RIG_FEED") || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        QDir().mkpath(home.configHome() + "/sayloft");
        SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
        defaults.setBool("onboardingComplete", true);
        defaults.setBool("onboardingFinished", true);
        defaults.setBool("openAtLogin", false);
        defaults.setBool("autoPaste", false);
        defaults.setString("hotkey", "rightControl");
        defaults.setString("recordingMode", "hold");
        defaults.setString("cleanupLevel", "none");
        defaults.setString("dictationMicrophoneSelection", "system");
    }

    // Saves the window as it is now, and the same screen in the dark palette.
    void shots(AccuracyLabWindow& window, const QString& name)
    {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette(QColor(239, 239, 239)));
            window.view().rebuild();
            pumpFor(0.3);
            const QImage image = window.grab().toImage();
            EXPECT_TRUE(image.save(QStringLiteral("%1/accuracy-lab-%2-%3.png").arg(artifactsDir("accuracy-lab"), name, dark ? "dark" : "light")));
            EXPECT_EQ(image.pixelColor(4, 4).lightness() < 128, dark) << name.toStdString();
        }
        QApplication::setPalette(QPalette(QColor(239, 239, 239)));
        window.view().rebuild();
    }

    template <typename T = QPushButton>
    T* find(AccuracyLabWindow& window, const QString& name)
    {
        window.view().rebuild();
        return window.findChild<T*>(name);
    }

    // Holds the talk key for a while (speaking a recording when `speak`); true when dictation
    // started recording. Nothing is played while nothing records: the microphone's pipe would
    // keep it for the next recording.
    bool dictationHeardTheTalkKey(AppEnvironment& environment, bool speak)
    {
        bool recorded = false;
        const auto connection = QObject::connect(&environment.dictation(), &DictationController::statusChanged, [&] {
            if (environment.dictation().status().is(DictationStatus::Kind::recording))
                recorded = true;
        });
        talkKey(true);
        if (speak)
            EXPECT_TRUE(playIntoMicrophone(recordings + "/everyday-01.flac"));
        else
            pumpFor(1.5);
        pumpFor(0.3);
        talkKey(false);
        pumpUntil([&] { return environment.dictation().status().is(DictationStatus::Kind::idle); }, 15);
        QObject::disconnect(connection);
        return recorded;
    }

    desktoptest::HandlerlessDesktop desktop;
    testing::TempHome home;
};

TEST_F(AccuracyLabDesktopTest, WholeTestScoredWithTheTalkKeyPausedMeanwhile)
{
    // Kept until the process ends, as the application keeps them: work may still wait on them.
    static AppEnvironment* const environment = new AppEnvironment(SettingsFile::standard());
    static AccuracyLabHost* const lab = new AccuracyLabHost(*environment);
    ASSERT_TRUE(pumpUntil([] { return environment->talkKeyLive(); }, 10));

    // The settings card opens the lab.
    QWidget* card = lab->makeSettingsCard();
    card->resize(460, 220);
    card->show();
    pumpFor(0.3);
    EXPECT_TRUE(card->grab().save(artifactsDir("accuracy-lab") + "/accuracy-lab-settings-card.png"));
    card->findChild<QPushButton*>("startAccuracyTest")->click();
    ASSERT_TRUE(lab->window());
    AccuracyLabWindow& window = *lab->window();
    AccuracyLabModel& model = *lab->model();
    ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5));
    EXPECT_EQ(window.windowTitle(), "Accuracy Lab");
    EXPECT_GE(window.width(), 640);
    EXPECT_FALSE(environment->talkKeyLive()) << "the talk key is paused while the lab is open";
    shots(window, "intro");

    // Holding the talk key does nothing while the lab is open.
    EXPECT_FALSE(dictationHeardTheTalkKey(*environment, false));
    EXPECT_TRUE(environment->history().items().empty());

    // A user reads the introduction first; a loaded machine may still be loading the model.
    ASSERT_TRUE(pumpUntil([] { return lab->recogniserReady(); }, 60));
    pumpFor(1.0); // the warm-up's own silent file
    find(window, "startNewTest")->click();
    ASSERT_EQ(model.phrases().size(), 18u);
    int fallbacks = 0;
    for (int k = 0; k < 18; ++k) {
        ASSERT_EQ(model.index(), k);
        const AccuracyPhrase phrase = model.currentPhrase();
        find(window, "record")->click();
        ASSERT_EQ(model.state(), State::recording) << phrase.id.toStdString();
        pumpFor(0.3);
        if (k == 0)
            shots(window, "recording");
        ASSERT_TRUE(playIntoMicrophone(recordings + "/" + phrase.id + ".flac")) << phrase.id.toStdString();
        find(window, "stopAndScore")->click();
        ASSERT_TRUE(pumpUntil([&] { return model.state() == State::idle; }, 20)) << phrase.id.toStdString();
        ASSERT_FALSE(model.recordingError()) << model.recordingError()->toStdString();
        const auto result = model.currentStoredResult();
        ASSERT_TRUE(result) << phrase.id.toStdString();
        fallbacks += result->fallbackUsed ? 1 : 0;
        std::printf("  %-15s %3d%%  heard: %s\n", phrase.id.toUtf8().constData(),
            static_cast<int>(std::lround(std::max(0.0, 1.0 - double(result->substitutions + result->deletions + result->insertions) / result->referenceWords) * 100)),
            model.lastTranscript().toUtf8().constData());
        EXPECT_GT(result->hits, 0) << phrase.id.toStdString() << " heard: " << model.lastTranscript().toStdString();
        ASSERT_TRUE(find<QWidget>(window, "comparison"));
        if (k == 0)
            shots(window, "comparison");
        if (k == 11) {
            find(window, "tryChallenges")->click();
        } else if (k == 17) {
            find(window, "seeResults")->click();
        } else {
            find(window, "next")->click();
        }
    }
    EXPECT_LT(fallbacks, 18) << "live recognition gave text for some phrase";

    ASSERT_EQ(model.phase(), AccuracyLabModel::Phase::summary);
    EXPECT_GT(model.overallAccuracy(), 0.5);
    const QString overall = find<QLabel>(window, "overallPercent")->text();
    EXPECT_EQ(overall, QString::number(std::lround(model.overallAccuracy() * 100)) + "% overall accuracy");
    EXPECT_EQ(find<QLabel>(window, "completionLine")->text(), "18 of 18 phrases completed");
    for (const QString& category : AccuracyPhrase::categories())
        EXPECT_TRUE(find<QWidget>(window, "categoryCard:" + category)) << category.toStdString();
    shots(window, "results");
    std::printf("  overall: %s\n", overall.toUtf8().constData());

    // Closing gives the talk key back: a held key dictates again.
    window.close();
    ASSERT_TRUE(pumpUntil([] { return environment->talkKeyLive(); }, 10));
    EXPECT_TRUE(dictationHeardTheTalkKey(*environment, true));
    EXPECT_TRUE(pumpUntil([] { return !environment->history().items().empty(); }, 15));

    // Opening again shows the same window and test.
    lab->show();
    EXPECT_EQ(lab->window(), &window);
    EXPECT_EQ(model.phase(), AccuracyLabModel::Phase::summary);
    EXPECT_FALSE(environment->talkKeyLive());
    window.close();
    pumpFor(0.5);
    delete card;
}


// A saved test with every core phrase scored but the second Numbers phrase and the last core
// phrase, resumed and finished by a user with the pointer: the Numbers phrase read correctly
// scores above 90 %, and once the last core phrase is scored its row offers the core results and
// the challenges without any other prompt, and the core results open the summary.
TEST_F(AccuracyLabDesktopTest, NumbersPhraseScoredAndCoreCheckpointOffered)
{
    {
        SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
        AccuracyStudySession saved = AccuracyStudySession::make(0, clock().now());
        for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases()) {
            if (phrase.id == "numbers-02" || phrase.id == "technical-02")
                continue;
            AccuracyStoredResult result;
            result.phraseID = phrase.id;
            result.category = phrase.category;
            result.referenceWords = result.hits = 8;
            saved.results[phrase.id] = result;
        }
        saved.currentIndex = 3; // numbers-02
        AccuracyStudySessionStore(defaults).save(saved);
    }
    static AppEnvironment* const environment = new AppEnvironment(SettingsFile::standard());
    static AccuracyLabHost* const lab = new AccuracyLabHost(*environment);
    ASSERT_TRUE(pumpUntil([] { return environment->talkKeyLive(); }, 10));
    lab->show();
    AccuracyLabWindow& window = *lab->window();
    AccuracyLabModel& model = *lab->model();
    ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5));
    ASSERT_TRUE(pumpUntil([] { return lab->recogniserReady(); }, 60));
    pumpFor(1.0); // the warm-up's own silent file

    // Only what the window shows now: the view rebuilds itself after each change.
    auto shown = [&](const QString& name) { return window.findChild<QPushButton*>(name); };
    desktoptest::XInput pointer({0.3, 0});
    auto clickOn = [&](const QString& name) {
        QPushButton* button = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (button = shown(name)) && button->isVisible() && button->isEnabled(); }, 5)) << name.toStdString();
        if (button)
            pointer.click(desktoptest::centreOf(button));
        return button != nullptr;
    };
    auto scorePhrase = [&](const QString& recording) {
        ASSERT_TRUE(clickOn("record"));
        ASSERT_EQ(model.state(), State::recording);
        ASSERT_TRUE(playIntoMicrophone(recordings + "/" + recording + ".flac")) << recording.toStdString();
        ASSERT_TRUE(clickOn("stopAndScore"));
        ASSERT_TRUE(pumpUntil([&] { return model.state() == State::idle; }, 20)) << recording.toStdString();
        ASSERT_FALSE(model.recordingError()) << model.recordingError()->toStdString();
        ASSERT_TRUE(model.currentStoredResult()) << recording.toStdString();
    };

    ASSERT_TRUE(clickOn("resumeSavedTest"));
    ASSERT_EQ(model.phase(), AccuracyLabModel::Phase::running);
    ASSERT_EQ(model.currentPhrase().id, "numbers-02");
    scorePhrase("numbers-02-paused");
    const AccuracyStoredResult numbers = *model.currentStoredResult();
    const double accuracy = 1.0 - double(numbers.substitutions + numbers.deletions + numbers.insertions) / numbers.referenceWords;
    std::printf("  numbers-02 %.0f%%  heard: %s\n", accuracy * 100, model.lastTranscript().toUtf8().constData());
    EXPECT_GT(accuracy, 0.9) << "\"" << model.currentPhrase().text.toStdString() << "\" heard as \""
                             << model.lastTranscript().toStdString() << "\"";

    while (model.index() < AccuracyPhrase::coreCount() - 2) {
        const int from = model.index();
        ASSERT_TRUE(clickOn("next"));
        ASSERT_TRUE(pumpUntil([&] { return model.index() == from + 1; }, 5));
    }
    // A double click on "Next" moves one phrase on: phrase 12 is not skipped.
    {
        QPushButton* next = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (next = shown("next")) && next->isVisible() && next->isEnabled(); }, 5));
        desktoptest::XInput doubleClick;
        doubleClick.click(desktoptest::centreOf(next));
        doubleClick.click(desktoptest::centreOf(next));
        pumpFor(0.5);
    }
    ASSERT_EQ(model.currentPhrase().id, "technical-02");
    scorePhrase("technical-02");
    ASSERT_TRUE(pumpUntil([&] { return shown("seeCoreResults") && shown("tryChallenges") && shown("tryChallenges")->isVisible(); }, 5))
        << "phrase 12 with every core phrase scored offers the core results and the challenges";
    EXPECT_FALSE(shown("next"));
    EXPECT_TRUE(shown("seeCoreResults")->isVisible());
    EXPECT_TRUE(shown("tryChallenges")->isVisible());
    EXPECT_TRUE(window.grab().save(artifactsDir("accuracy-lab") + "/accuracy-lab-core-checkpoint.png"));

    ASSERT_TRUE(clickOn("seeCoreResults"));
    ASSERT_TRUE(pumpUntil([&] { return window.findChild<QLabel*>("completionLine"); }, 5));
    EXPECT_EQ(model.phase(), AccuracyLabModel::Phase::summary);
    EXPECT_EQ(model.index(), AccuracyPhrase::coreCount() - 1);
    EXPECT_EQ(window.findChild<QLabel*>("completionLine")->text(), "12 of 18 phrases completed");

    // "Email Results" through the real xdg-email, with no mail application on this desktop: the card
    // says so and offers the results to copy; copied, they are on the clipboard.
    ASSERT_TRUE(clickOn("emailResults"));
    const QString address = QStringLiteral("support@sayloft.app");
    ASSERT_TRUE(pumpUntil([&] { return model.shareMessage() == AccuracyLabModel::noMailApplicationMessage(address); }, 15))
        << model.shareMessage().value_or("(nothing)").toStdString();
    ASSERT_TRUE(pumpUntil([&] { return shown("copyResults") && shown("copyResults")->isVisible(); }, 5));
    EXPECT_TRUE(shown("saveResults"));
    EXPECT_EQ(window.findChild<QLabel*>("shareMessage")->text(), AccuracyLabModel::noMailApplicationMessage(address));
    EXPECT_TRUE(window.grab().save(artifactsDir("accuracy-lab") + "/accuracy-lab-no-mail-application.png"));
    ASSERT_TRUE(clickOn("copyResults"));
    // Read by another application, as the user's mail application would.
    testing::TextTarget reader;
    ASSERT_TRUE(reader.started());
    const QString clipboard = reader.send("clipboard").value_or("");
    EXPECT_TRUE(clipboard.contains(testing::TextTarget::escape(model.emailSubject() + "\n\n" + model.emailBody())))
        << clipboard.toStdString();
    EXPECT_EQ(model.shareMessage(), AccuracyLabModel::resultsCopiedMessage(address));
    window.close();
    pumpFor(0.5);
}

} // namespace
} // namespace sayloft
