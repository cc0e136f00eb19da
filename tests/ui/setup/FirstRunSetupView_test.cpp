// The setup's cards over a faked desktop: what a button that opens the desktop's settings
// shows when this desktop has no such page.
#include "ui/setup/FirstRunSetupView.h"

#include "support/FakeClock.h"
#include "support/FakeFirstRunSetupSystem.h"
#include "support/TempHome.h"
#include "ui/setup/FirstRunSetupTexts.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <span>

namespace sayloft {
namespace {

using Card = FirstRunSetupModel::Card;
using Step = FirstRunSetupModel::Step;
namespace T = FirstRunSetupTexts;

// Drives a real setup model and view over a fake system whose settings pages are missing, and
// reads back what the cards show. A test sets the permissions with grant(), moves the model to a
// card, presses a button found by its text and compares the notes that appear. The members build
// on one another in the order they are declared: home gives defaults its path, defaults goes to
// system, system to model and model to view. Moving one up would use an object before it is
// constructed. The last test needs none of this and checks the text lists alone.
class FirstRunSetupViewTest : public ::testing::Test {
protected:
    // By now the model and the view are already constructed, so this sets up the desktop for the
    // test bodies and not for that construction.
    FirstRunSetupViewTest() { system.paneExists = false; }

    QPushButton* button(const QString& title)
    {
        // Searched afresh on each call, because a press can change what the card holds. Tests
        // assert that the result isn't null before they click it.
        for (QPushButton* b : view.findChildren<QPushButton*>())
            if (b->text() == title)
                return b;
        return nullptr;
    }

    // The notes saying what to do by hand.
    QStringList notes()
    {
        // An empty list means that no note label exists. A label with empty text would still add
        // an entry.
        QStringList texts;
        for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("DesktopNote")))
            texts << label->text();
        return texts;
    }

    void grant(bool mic, bool listen, bool post)
    {
        // All three flags are set before the refresh, so the model sees the new permissions
        // together and never a mix of old and new.
        system.mic = mic;
        system.listen = listen;
        system.post = post;
        model.refreshPermissions();
    }

    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults { home.configHome() + "/sayloft/defaults.json" };
    testing::FakeFirstRunSetupSystem system { defaults };
    FirstRunSetupModel model { system, [] {} };
    FirstRunSetupView view { model, true };
};

TEST_F(FirstRunSetupViewTest, ManualHelpWithNoSettingsPageSaysWhatToDo)
{
    struct Case {
        Step step;
        bool listen;
        SettingsPane pane;
        QString note;
    };
    // Each step is tried with its own permission missing: listening is off for the hotkey step and
    // on for auto-paste, while posting is off in both.
    const Case cases[] = {
        { Step::hotkey, false, SettingsPane::listenEvent, T::noTalkKeyHelp },
        { Step::autopaste, true, SettingsPane::accessibility, T::noAutoPasteHelp },
    };
    for (const Case& c : cases) {
        grant(true, c.listen, false);
        model.setStep(c.step);
        // The fake relaunch is told not to start, and the clock then passes relaunchDelay. That
        // failed relaunch is what leads to the manual-help card.
        system.relaunchStarts = false;
        model.relaunchToApply();
        clock.advance(FirstRunSetupModel::relaunchDelay);
        ASSERT_EQ(model.card(), Card::manualHelp);
        EXPECT_TRUE(notes().isEmpty()) << "nothing to say before the button is pressed";

        QPushButton* open = button(T::openSettingsWindow);
        ASSERT_NE(open, nullptr);
        open->click();
        EXPECT_EQ(system.opened.back(), c.pane);
        EXPECT_EQ(model.card(), Card::manualHelp);
        EXPECT_EQ(notes(), QStringList { c.note });

        QPushButton* back = button(T::goBack);
        ASSERT_NE(back, nullptr);
        back->click();
        // Model, view and clock serve both cases, so the deadline is run out here to keep a wait
        // from the first case from reaching into the second.
        clock.advance(FirstRunSetupModel::relaunchDeadline);
    }
}

TEST_F(FirstRunSetupViewTest, TurnOnAutoPasteAfterACopiedTestSaysWhatToDo)
{
    grant(true, true, false);
    model.setStep(Step::test);
    // The baseline has to be taken before the dictation, so that the dictation falls after it. The
    // call to advance then leads to the result card.
    model.captureTestBaseline();
    system.dictate("go forward ten meters", TextInserter::Outcome::copiedToClipboard);
    model.advanceIfGranted();
    ASSERT_EQ(model.card(), Card::testResult);
    EXPECT_TRUE(notes().isEmpty());

    QPushButton* turnOn = button(T::turnOnAutoPaste);
    ASSERT_NE(turnOn, nullptr);
    turnOn->click();
    EXPECT_EQ(system.opened.back(), SettingsPane::accessibility);
    EXPECT_EQ(model.card(), Card::testResult);
    EXPECT_EQ(notes(), QStringList { T::noAutoPasteHelp });
    EXPECT_NE(button(T::startUsing), nullptr) << "the user can still finish";
}

TEST(FirstRunSetupTextsTest, EveryBulletLineBeginsLikeASentence)
{
    // A platform word put in place of another ("your desktop" for the other system's name)
    // still starts its sentence with a capital.
    const std::span<const QString> lists[] = { T::welcomeLines, T::micLines, T::micOnLines, T::talkKeyLines,
        T::switchLines, T::talkKeyReadyLines, T::autoPasteLines, T::autoPasteReadyLines, T::readyLines,
        T::notInListLines, T::relaunchLines, T::checkLines };
    for (const auto& lines : lists) {
        for (const QString& line : lines) {
            // Fatal on purpose: front() must not be called on an empty string.
            ASSERT_FALSE(line.isEmpty());
            // Asks for "not lower case" instead of "upper case", so a line may also start with a
            // digit, a quotation mark or a symbol.
            EXPECT_FALSE(line.front().isLower()) << line.toStdString();
        }
    }
}

} // namespace
} // namespace sayloft
