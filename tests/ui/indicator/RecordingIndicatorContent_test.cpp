/*
 * Sets phases on a RecordingIndicatorModel by hand and checks what the RecordingIndicatorContent
 * built on it shows. No event loop runs between setPhase() and the checks, so the text, accessible
 * name and dot have to follow within the call. The static look() is checked beside the live
 * widget, which keeps the table of looks and the widget's behaviour in step. In each widget test
 * the model is declared before the content, so it outlives it.
 */
#include "ui/indicator/RecordingIndicatorContent.h"

#include "ui/indicator/PulsingDot.h"
#include "ui/common/SystemColors.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Kind = RecordingIndicatorPhase::Kind;

TEST(RecordingIndicatorModelTest, OnlyADifferentPhaseIsPublished)
{
    RecordingIndicatorModel model;
    EXPECT_TRUE(model.phase() == RecordingIndicatorPhase::of(Kind::recording));
    QSignalSpy changed(&model, &RecordingIndicatorModel::phaseChanged);

    // A new model already holds the recording phase, so this is a repeat and must not emit.
    model.setPhase(RecordingIndicatorPhase::of(Kind::recording));
    EXPECT_EQ(changed.count(), 0);
    model.setPhase(RecordingIndicatorPhase::notice(DictationTexts::noMicrophoneAudio));
    model.setPhase(RecordingIndicatorPhase::notice(DictationTexts::noMicrophoneAudio));
    EXPECT_EQ(changed.count(), 1);
    // Still a notice, but with another text. Equality includes the text of a notice, so the count
    // goes from 1 to 2.
    model.setPhase(RecordingIndicatorPhase::notice(DictationTexts::selectedMicrophoneUnavailable));
    EXPECT_EQ(changed.count(), 2);
    // These two phases look the same on screen but are not equal, so both are published: 2 + 2 =
    // 4.
    model.setPhase(RecordingIndicatorPhase::of(Kind::transcribing));
    model.setPhase(RecordingIndicatorPhase::of(Kind::cleaning));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(model.phase() == RecordingIndicatorPhase::of(Kind::cleaning));
}

TEST(RecordingIndicatorContentTest, EachPhaseHasItsTextColourAndDot)
{
    struct Case {
        RecordingIndicatorPhase phase;
        QString text;
        // Compared by address, so look() has to point at the shared SystemColors object and not at
        // a copy with equal values.
        const NamedColor* color;
        bool pulsing;
    };
    const QString notice = QStringLiteral("Selected microphone unavailable. Check Settings.");
    const Case cases[] = {
        { RecordingIndicatorPhase::of(Kind::starting), "Starting microphone\u2026", &SystemColors::orange, true },
        { RecordingIndicatorPhase::of(Kind::recording), "Listening\u2026", &SystemColors::red, true },
        { RecordingIndicatorPhase::of(Kind::transcribing), "Cleaning up\u2026", &SystemColors::yellow, true },
        { RecordingIndicatorPhase::of(Kind::cleaning), "Cleaning up\u2026", &SystemColors::yellow, true },
        { RecordingIndicatorPhase::of(Kind::typing), "Typing it out\u2026", &SystemColors::green, true },
        { RecordingIndicatorPhase::of(Kind::pasteHint), "Press Ctrl+V to paste", &SystemColors::green, false },
        { RecordingIndicatorPhase::notice(notice), notice, &SystemColors::blue, false },
    };
    RecordingIndicatorModel model;
    RecordingIndicatorContent content(model);
    content.show();
    for (const auto& c : cases) {
        const RecordingIndicatorLook look = RecordingIndicatorContent::look(c.phase);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.color, c.color) << c.text.toStdString();
        EXPECT_EQ(look.pulsing, c.pulsing) << c.text.toStdString();

        // One widget goes through all the rows in order, so the switches are tested too: going
        // from typing to the paste hint must stop a running animation.
        model.setPhase(c.phase);
        EXPECT_EQ(content.text(), c.text);
        EXPECT_EQ(content.accessibleName(), c.text);
        EXPECT_EQ(content.dot().pulsing(), c.pulsing) << c.text.toStdString();
        EXPECT_EQ(content.dot().animating(), c.pulsing) << c.text.toStdString();
    }
}

TEST(RecordingIndicatorContentTest, WithReducedMotionNoPhasePulses)
{
    RecordingIndicatorModel model;
    RecordingIndicatorContent content(model);
    content.show();
    ASSERT_TRUE(content.dot().animating()); // recording pulses
    // Set while the dot is animating. The checks follow each setPhase(), so a new phase must not
    // start the pulse again.
    content.setReduceMotion(true);
    for (Kind kind : { Kind::starting, Kind::recording, Kind::transcribing, Kind::cleaning, Kind::typing }) {
        model.setPhase(RecordingIndicatorPhase::of(kind));
        EXPECT_FALSE(content.dot().pulsing());
        EXPECT_FALSE(content.dot().animating());
    }
    // The loop ended on typing, a pulsing phase, so lifting the setting has to start the animation
    // without waiting for another phase.
    content.setReduceMotion(false);
    EXPECT_TRUE(content.dot().animating());
}

TEST(RecordingIndicatorContentTest, ThePillTakesItsTextsFullWidthOnOneLine)
{
    RecordingIndicatorModel model;
    RecordingIndicatorContent content(model);
    model.setPhase(RecordingIndicatorPhase::of(Kind::recording));
    const QSize shortPill = content.sizeHint();
    const QString longNotice = QStringLiteral("Using this computer's mic \u2014 A Very Long Bluetooth Headset Name wakes slowly");
    model.setPhase(RecordingIndicatorPhase::notice(longNotice));
    const QSize longPill = content.sizeHint();
    // A gain of more than 200 pixels rules out a shortened text, and the equal height rules out a
    // second line.
    EXPECT_GT(longPill.width(), shortPill.width() + 200);
    EXPECT_EQ(longPill.height(), shortPill.height());
    // Padding and dot around the text: 14 + 13 + 9 ... 14.
    EXPECT_GE(shortPill.width(), 14 + 13 + 9 + 14 + 20);
    // The dot's 13 with 9 above and below gives 31 as the least height. In the width bound, 70 in
    // all, the last 20 is only a low floor for the text, not its measured width.
    EXPECT_GE(shortPill.height(), 9 + 13 + 9);

    // The pill keeps its own size and is centred in the spare room: 4 extra pixels of width put 2
    // on the left, 2 extra of height put 1 on top.
    content.resize(longPill.width() + 4, longPill.height() + 2);
    const QRectF pill = content.pillRect();
    EXPECT_DOUBLE_EQ(pill.left(), 2.0);
    EXPECT_DOUBLE_EQ(pill.top(), 1.0);
    EXPECT_EQ(pill.size().toSize(), longPill);
}

} // namespace
} // namespace sayloft
