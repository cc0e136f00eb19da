// The setup's building blocks and the talk-key picture's presentation.
#include "ui/setup/KeyboardHintPresentation.h"
#include "ui/setup/KeyboardHintView.h"
#include "ui/setup/FirstRunSetupParts.h"
#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/common/TalkKeyNames.h"

#include "support/FakeClock.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

// Checks the talk-key picture and the setup's small widgets one at a time, with no setup window
// around them. The tests on captions and labels feed each talk key to functions that return plain
// values and compare the results with a table. The tests on widgets build them, press their
// buttons or show them, and read the outcome back through findChildren: timers, properties and
// visibility. The one on the swelling key also needs a clock moved by hand and a running event
// loop, since its pulse is waited for and not read at once.
TEST(KeyboardHintPresentationTest, PcKeyCapsAndHighlightPerTalkKey)
{
    struct Case {
        HotkeyChoice key;
        std::vector<QString> glyphs; // "" for the arrow cluster
        int highlighted;
        QString sentence;
        QString accessibility;
    };
    const Case cases[] = {
        { HotkeyChoice::rightAlt, { "Alt", "\u229E", "Ctrl", "" }, 0,
            "Hold the **right Alt** key at the **bottom-right** of your keyboard.",
            "Hold the right Alt key, at the bottom right of your keyboard." },
        { HotkeyChoice::rightSuper, { "Alt", "\u229E", "Ctrl", "" }, 1,
            "Hold the **right Super** key (\u229E) at the **bottom-right** of your keyboard.",
            "Hold the right Super key, the one with the Windows logo, at the bottom right of your keyboard." },
        { HotkeyChoice::rightControl, { "Alt", "\u229E", "Ctrl", "" }, 2,
            "Hold the **right Ctrl** key at the **bottom-right** of your keyboard.",
            "Hold the right Ctrl key, at the bottom right of your keyboard." },
        { HotkeyChoice::fn, { "Ctrl", "Fn", "\u229E", "Alt" }, 1,
            "Hold the **Fn** key, usually at the **bottom-left** of your keyboard.",
            "Hold the Fn key, usually at the bottom left of your keyboard." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.key)));
        const auto hint = KeyboardHintPresentation::forKey(c.key);
        // An arrow cap loses its glyph here, so one comparison of two lists checks the number of
        // caps, their order and which of them is the arrow cluster.
        std::vector<QString> glyphs;
        for (const auto& cap : hint.caps)
            glyphs.push_back(cap.arrows ? QString() : cap.glyph);
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_EQ(hint.highlighted, c.highlighted);
        EXPECT_FALSE(hint.caps[size_t(hint.highlighted)].arrows);
        // Ties the picture to the names used elsewhere: the cap at the highlighted index must
        // carry the glyph of the key's own legend. For fn that index is 1, because its row starts
        // with Ctrl.
        EXPECT_EQ(hint.caps[size_t(hint.highlighted)].glyph, TalkKeyNames::legend(c.key).glyph) << "the hand stands over the talk key";
        EXPECT_EQ(hint.sentence, c.sentence);
        EXPECT_EQ(hint.accessibilityLabel, c.accessibility);
        // Only a symbol legend carries a small name under it.
        for (const auto& cap : hint.caps)
            EXPECT_EQ(cap.name.isEmpty(), cap.arrows || cap.glyph.at(0).isLetter()) << cap.glyph.toStdString();
    }
}

TEST(KeyboardHintPresentationTest, CaptionBoldMarksBecomeBoldAndTextIsEscaped)
{
    // Marks count only in pairs, so an opening mark without a partner, or a lone one, stays as
    // typed. Escaping covers the caption's own characters but not the bold tags put in for a pair.
    // Escaping the finished HTML instead would turn those tags into visible text.
    const std::pair<QString, QString> cases[] = {
        { "Hold the **right Alt** key", "Hold the <b>right Alt</b> key" },
        { "a <b> & **c**", "a &lt;b&gt; &amp; <b>c</b>" },
        { "unmatched **mark", "unmatched **mark" },
        { "**", "**" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(KeyboardHintPresentation::sentenceHtml(input), expected) << input.toStdString();
}

TEST(KeyboardHintViewTest, TheKeySwellsWithMotionAndStandsStillWithReducedMotion)
{
    testing::FakeClock clock;
    // Both passes share one clock, so the moving view is made when the clock has already gone 0.85
    // forward. Its swing has to be counted from its own start.
    for (const bool reduceMotion : { true, false }) {
        KeyboardHintView view(HotkeyChoice::rightControl, reduceMotion);
        auto* picture = view.findChild<KeyboardHintPicture*>();
        ASSERT_NE(picture, nullptr);
        // The object name joins the talk key and the reduced-motion flag with a bar, so a change
        // in either one gives a different name.
        EXPECT_EQ(picture->objectName(), reduceMotion ? "rightControl|true" : "rightControl|false");
        view.show();
        clock.advance(0.85); // half a swing: the key at its fullest
        // The still picture has to use up its whole timeout to prove that nothing moved, hence the
        // short 0.2. The moving one stops waiting as soon as the pulse passes 0.99, so its limit
        // of 5 costs nothing when the test passes.
        const bool swelled = testing::processEventsUntil([&] { return picture->pulse() > 0.99; }, reduceMotion ? 0.2 : 5);
        EXPECT_EQ(swelled, !reduceMotion) << reduceMotion;
        // Stricter than asking for a stopped timer: with reduced motion no QTimer child may exist
        // at all, and with motion there must be one.
        EXPECT_EQ(picture->findChildren<QTimer*>().isEmpty(), reduceMotion) << "no timer ticks for a still picture";
        if (reduceMotion) {
            EXPECT_EQ(picture->pulse(), 0.0);
        }
        EXPECT_EQ(view.accessibleName(), "Hold the right Ctrl key, at the bottom right of your keyboard.");
    }
}

TEST(FirstRunSetupPartsTest, MovingPicturesTickOnlyWhileTheirWindowIsShown)
{
    // The setup window is hidden, not destroyed, when closed: its pictures must not keep
    // waking the application.
    QWidget window;
    // The layout and the widgets added to it become children of the window. That lets findChildren
    // reach their timers, and the window deletes them when it goes out of scope.
    auto* layout = new QVBoxLayout(&window);
    // Here false is the reduce-motion argument, so this picture moves. With true it would have no
    // timer and the counts below would fall short of 3.
    layout->addWidget(new KeyboardHintView(HotkeyChoice::rightAlt, false));
    layout->addWidget(new FirstRunSetupParts::SettingsTargetGuide(true));
    layout->addWidget(new FirstRunSetupParts::UpArrowPointer(true));
    // Searches again on each call, so a timer created by a later show is counted too.
    const auto ticking = [&] {
        int active = 0;
        for (QTimer* timer : window.findChildren<QTimer*>())
            active += timer->isActive() ? 1 : 0;
        return active;
    };
    window.show();
    EXPECT_EQ(ticking(), 3);
    window.hide();
    EXPECT_EQ(ticking(), 0);
    window.show();
    EXPECT_EQ(ticking(), 3);
    // This count includes stopped timers. If one picture left its old timer behind and started a
    // new one on the second show, ticking() would still say 3 but this would say 4.
    EXPECT_EQ(window.findChildren<QTimer*>().size(), 3) << "shown again, the same timers go on";
}

TEST(FirstRunSetupPartsTest, ProgressDotsLightTheCurrentStepAndThoseBefore)
{
    FirstRunSetupParts::ProgressDots first(6, 0);
    EXPECT_TRUE(first.isLit(0));
    EXPECT_FALSE(first.isLit(1));
    FirstRunSetupParts::ProgressDots last(6, 5);
    // The current step is lit as well as those before it: with step 5 of six dots, 0 to 5 are all
    // lit.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(last.isLit(i));
    // A count of zero is allowed and must give width 0. Adding up n dots and n - 1 gaps without a
    // special case would give a negative width here.
    FirstRunSetupParts::ProgressDots none(0, 0);
    EXPECT_EQ(none.sizeHint().width(), 0);
}

TEST(FirstRunSetupPartsTest, NotInListHelpDisclosesItsStepsAndRegistersAgain)
{
    int registered = 0;
    FirstRunSetupParts::NotInListHelp help([&] { ++registered; });
    // A child widget reports itself visible only when its parents are shown, so without this the
    // checks after the click would fail.
    help.show();
    auto buttons = help.findChildren<QPushButton*>();
    // Hidden buttons are found too, so both are there before the list opens. They are told apart
    // by position, which makes their order within the help matter to this test.
    ASSERT_EQ(buttons.size(), 2);
    QPushButton* disclosure = buttons[0];
    QPushButton* again = buttons[1];
    EXPECT_EQ(disclosure->property("chevron").toString(), "chevron.right");
    EXPECT_FALSE(again->isVisible());
    disclosure->click();
    EXPECT_TRUE(help.expanded());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(disclosure->property("chevron").toString(), "chevron.down");
    again->click();
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(help.expanded()) << "registering again leaves the list open";
    disclosure->click();
    EXPECT_FALSE(again->isVisible());
}

TEST(FirstRunSetupPartsTest, ManualHelpGoBackCallsBackAndShowsTheSwitchGuide)
{
    int opened = 0, retried = 0, back = 0;
    // The test owns the returned widget and doesn't show it. click() works on an enabled button
    // whether or not it is visible.
    std::unique_ptr<QWidget> view(FirstRunSetupParts::manualRelaunchView(false, [&] { ++opened; }, [&] { ++retried; }, [&] { ++back; }));
    QPushButton* goBack = nullptr;
    for (QPushButton* button : view->findChildren<QPushButton*>())
        if (button->text() == "Go back")
            goBack = button;
    ASSERT_NE(goBack, nullptr);
    goBack->click();
    EXPECT_EQ(back, 1);
    // The counters only go up, so a sum of 0 proves that neither of the other two callbacks ran.
    EXPECT_EQ(opened + retried, 0);
    // Looked up by object name, so the guide has to keep this name to be found.
    EXPECT_NE(view->findChild<QWidget*>("SettingsTargetGuide"), nullptr);
}

TEST(FirstRunSetupPartsTest, TestSentenceKeyLabels)
{
    // The label goes into the sentence whole, so the Super key's own brackets end up inside the
    // sentence's brackets. The texts are char literals, which is why the comparison decodes them
    // as UTF-8.
    const std::pair<HotkeyChoice, const char*> cases[] = {
        { HotkeyChoice::rightAlt, "Hold your talk key (Right Alt key) and say anything, then let go." },
        { HotkeyChoice::rightSuper, "Hold your talk key (Right Super key ( \u229E )) and say anything, then let go." },
        { HotkeyChoice::rightControl, "Hold your talk key (Right Ctrl key) and say anything, then let go." },
        { HotkeyChoice::fn, "Hold your talk key (Fn key) and say anything, then let go." },
    };
    for (const auto& [key, sentence] : cases)
        EXPECT_EQ(FirstRunSetupTexts::testSentence(TalkKeyNames::label(key)), QString::fromUtf8(sentence)) << rawValue(key);
}

} // namespace
} // namespace sayloft
