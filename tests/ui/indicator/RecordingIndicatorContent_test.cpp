#include "ui/indicator/RecordingIndicatorContent.h"

#include "ui/indicator/PulsingDot.h"
#include "ui/common/SystemColors.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Kind = HUDPhase::Kind;

TEST(HUDModelTest, OnlyADifferentPhaseIsPublished)
{
    HUDModel model;
    EXPECT_TRUE(model.phase() == HUDPhase::of(Kind::recording));
    QSignalSpy changed(&model, &HUDModel::phaseChanged);

    model.setPhase(HUDPhase::of(Kind::recording));
    EXPECT_EQ(changed.count(), 0);
    model.setPhase(HUDPhase::notice(DictationTexts::noMicrophoneAudio));
    model.setPhase(HUDPhase::notice(DictationTexts::noMicrophoneAudio));
    EXPECT_EQ(changed.count(), 1);
    model.setPhase(HUDPhase::notice(DictationTexts::selectedMicrophoneUnavailable));
    EXPECT_EQ(changed.count(), 2);
    model.setPhase(HUDPhase::of(Kind::transcribing));
    model.setPhase(HUDPhase::of(Kind::cleaning));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(model.phase() == HUDPhase::of(Kind::cleaning));
}

TEST(HUDContentTest, EachPhaseHasItsTextColourAndDot)
{
    struct Case {
        HUDPhase phase;
        QString text;
        const NamedColor* color;
        bool pulsing;
    };
    const QString notice = QStringLiteral("Selected microphone unavailable. Check Settings.");
    const Case cases[] = {
        { HUDPhase::of(Kind::starting), "Starting microphone\u2026", &SystemColors::orange, true },
        { HUDPhase::of(Kind::recording), "Listening\u2026", &SystemColors::red, true },
        { HUDPhase::of(Kind::transcribing), "Cleaning up\u2026", &SystemColors::yellow, true },
        { HUDPhase::of(Kind::cleaning), "Cleaning up\u2026", &SystemColors::yellow, true },
        { HUDPhase::of(Kind::typing), "Typing it out\u2026", &SystemColors::green, true },
        { HUDPhase::of(Kind::pasteHint), "Press Ctrl+V to paste", &SystemColors::green, false },
        { HUDPhase::notice(notice), notice, &SystemColors::blue, false },
    };
    HUDModel model;
    HUDContent content(model);
    content.show();
    for (const auto& c : cases) {
        const HUDLook look = HUDContent::look(c.phase);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.color, c.color) << c.text.toStdString();
        EXPECT_EQ(look.pulsing, c.pulsing) << c.text.toStdString();

        model.setPhase(c.phase);
        EXPECT_EQ(content.text(), c.text);
        EXPECT_EQ(content.accessibleName(), c.text);
        EXPECT_EQ(content.dot().pulsing(), c.pulsing) << c.text.toStdString();
        EXPECT_EQ(content.dot().animating(), c.pulsing) << c.text.toStdString();
    }
}

TEST(HUDContentTest, WithReducedMotionNoPhasePulses)
{
    HUDModel model;
    HUDContent content(model);
    content.show();
    ASSERT_TRUE(content.dot().animating()); // recording pulses
    content.setReduceMotion(true);
    for (Kind kind : { Kind::starting, Kind::recording, Kind::transcribing, Kind::cleaning, Kind::typing }) {
        model.setPhase(HUDPhase::of(kind));
        EXPECT_FALSE(content.dot().pulsing());
        EXPECT_FALSE(content.dot().animating());
    }
    content.setReduceMotion(false);
    EXPECT_TRUE(content.dot().animating());
}

TEST(HUDContentTest, ThePillTakesItsTextsFullWidthOnOneLine)
{
    HUDModel model;
    HUDContent content(model);
    model.setPhase(HUDPhase::of(Kind::recording));
    const QSize shortPill = content.sizeHint();
    const QString longNotice = QStringLiteral("Using this computer's mic \u2014 A Very Long Bluetooth Headset Name wakes slowly");
    model.setPhase(HUDPhase::notice(longNotice));
    const QSize longPill = content.sizeHint();
    EXPECT_GT(longPill.width(), shortPill.width() + 200);
    EXPECT_EQ(longPill.height(), shortPill.height());
    // Padding and dot around the text: 14 + 13 + 9 ... 14.
    EXPECT_GE(shortPill.width(), 14 + 13 + 9 + 14 + 20);
    EXPECT_GE(shortPill.height(), 9 + 13 + 9);

    content.resize(longPill.width() + 4, longPill.height() + 2);
    const QRectF pill = content.pillRect();
    EXPECT_DOUBLE_EQ(pill.left(), 2.0);
    EXPECT_DOUBLE_EQ(pill.top(), 1.0);
    EXPECT_EQ(pill.size().toSize(), longPill);
}

} // namespace
} // namespace sayloft
