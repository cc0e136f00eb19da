/*
 * Checks the tray's texts, symbols and window position against tables of inputs and expected
 * results. The functions under test are called with plain values and compared by what they return,
 * so no window is created and a row can be read on its own. The dictation status and the flag for
 * audio having begun feed both the window's line and the tray icon's look, but the microphone
 * reaches the first as an enum and the second as a bare "missing" flag. Rows share no changing
 * state, and since EXPECT does not end a test, one run reports each row that fails.
 */
#include "ui/tray/TrayWindowStatus.h"
#include "ui/tray/TrayIconPresentation.h"
#include "ui/tray/TrayPlacement.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using TrayWindowStatus::Microphone;
using TrayWindowStatus::Tint;

// Each input matters in one place here: hold or toggle and the key word the idle line, ready
// separates "Starting microphone" from "Listening", and the microphone replaces the idle line. A
// message or a running dictation wins over the microphone state, so a notice is not overwritten by
// the condition it reports.
TEST(TrayWindowStatusTest, StatusLineAndSymbolPerStatus)
{
    struct Case {
        const char* name;
        DictationStatus status;
        bool ready;
        RecordingMode mode;
        HotkeyChoice key;
        QString line;
        TrayWindowStatus::Symbol symbol;
        // Last and with a default, so rows about a working microphone can leave it out; a field
        // added after it would force those that set a later value to spell it out.
        Microphone microphone = Microphone::available;
    };
    // Serves as both the message passed in and the line expected back, so its row proves the text
    // passes through untouched, whatever its wording is.
    const QString copied = DictationTexts::copied;
    const Case cases[] = {
        { "idle, hold, right Alt", DictationStatus::idle(), false, RecordingMode::hold, HotkeyChoice::rightAlt,
            QStringLiteral("Ready \u2014 hold Right Alt to talk"), { "mic", Tint::secondary } },
        { "idle, toggle, right Super", DictationStatus::idle(), true, RecordingMode::toggle, HotkeyChoice::rightSuper,
            QStringLiteral("Ready \u2014 tap Right Super to talk"), { "mic", Tint::secondary } },
        { "idle, hold, right Ctrl", DictationStatus::idle(), false, RecordingMode::hold, HotkeyChoice::rightControl,
            QStringLiteral("Ready \u2014 hold Right Ctrl to talk"), { "mic", Tint::secondary } },
        { "idle, toggle, fn", DictationStatus::idle(), false, RecordingMode::toggle, HotkeyChoice::fn,
            QStringLiteral("Ready \u2014 tap Fn to talk"), { "mic", Tint::secondary } },
        { "recording before the first audio", DictationStatus::recording(), false, RecordingMode::hold,
            HotkeyChoice::rightAlt, QStringLiteral("Starting microphone\u2026"), { "mic.fill", Tint::red } },
        { "recording with audio", DictationStatus::recording(), true, RecordingMode::hold, HotkeyChoice::rightAlt,
            QStringLiteral("Listening\u2026"), { "mic.fill", Tint::red } },
        { "transcribing", DictationStatus::transcribing(), true, RecordingMode::hold, HotkeyChoice::rightAlt,
            QStringLiteral("Cleaning up\u2026"), { "waveform", Tint::accent } },
        { "a flash shows unchanged", DictationStatus::message(copied), true, RecordingMode::toggle, HotkeyChoice::fn,
            copied, { "mic", Tint::secondary } },
        { "an empty flash", DictationStatus::message(QString()), false, RecordingMode::hold, HotkeyChoice::rightAlt,
            QString(), { "mic", Tint::secondary } },
        // No microphone at all: the idle line says so, in step with the crossed-out tray icon.
        { "idle with no microphone", DictationStatus::idle(), false, RecordingMode::hold, HotkeyChoice::rightControl,
            QStringLiteral("No microphone found \u2014 connect one to talk"), { "mic", Tint::secondary }, Microphone::missing },
        { "recording with no microphone", DictationStatus::recording(), false, RecordingMode::hold,
            HotkeyChoice::rightControl, QStringLiteral("Starting microphone\u2026"), { "mic.fill", Tint::red },
            Microphone::missing },
        { "a flash with no microphone", DictationStatus::message(DictationTexts::microphoneUnreachable), false,
            RecordingMode::hold, HotkeyChoice::rightControl, DictationTexts::microphoneUnreachable,
            { "mic", Tint::secondary }, Microphone::missing },
        // Muted in the sound server: the idle line says so until it is unmuted; the key-down's
        // own notice still shows as it stands.
        { "idle with the microphone muted", DictationStatus::idle(), false, RecordingMode::toggle,
            HotkeyChoice::rightAlt, QStringLiteral("Microphone muted \u2014 unmute it to talk"), { "mic", Tint::secondary },
            Microphone::muted },
        { "the muted notice while muted", DictationStatus::message(DictationTexts::microphoneMuted), false,
            RecordingMode::hold, HotkeyChoice::rightControl, DictationTexts::microphoneMuted, { "mic", Tint::secondary },
            Microphone::muted },
        // At zero volume, not muted: the idle line says to turn it up, not to unmute it.
        { "idle with the microphone at zero volume", DictationStatus::idle(), false, RecordingMode::hold,
            HotkeyChoice::rightControl, QStringLiteral("Microphone volume at zero \u2014 turn it up to talk"),
            { "mic", Tint::secondary }, Microphone::zeroVolume },
        { "recording at zero volume", DictationStatus::recording(), false, RecordingMode::hold,
            HotkeyChoice::rightControl, QStringLiteral("Starting microphone\u2026"), { "mic.fill", Tint::red },
            Microphone::zeroVolume },
        { "the zero-volume notice at zero volume", DictationStatus::message(DictationTexts::microphoneAtZeroVolume),
            false, RecordingMode::hold, HotkeyChoice::rightControl, DictationTexts::microphoneAtZeroVolume,
            { "mic", Tint::secondary }, Microphone::zeroVolume },
    };
    for (const Case& c : cases) {
        // The microphone is the third argument here but the last field of Case.
        EXPECT_EQ(TrayWindowStatus::statusLine(c.status, c.ready, c.microphone, c.mode, c.key), c.line) << c.name;
        // The symbol is worked out from the status alone: idle with a missing microphone keeps the
        // plain "mic", and only the line beside it changes.
        EXPECT_EQ(TrayWindowStatus::symbol(c.status), c.symbol) << c.name;
    }
}

// A missing microphone outranks its silence: missing together with muted gives missing, because
// there is nothing to unmute. The silence counts only while a microphone is there.
TEST(TrayWindowStatusTest, MicrophoneFromWhatTheSoundServerSays)
{
    struct Case {
        bool missing;
        MicrophoneSilence silence;
        Microphone expected;
    };
    // Both values of the flag are crossed with the three silences, so a swapped precedence fails
    // in the last two rows.
    const Case cases[] = {
        { false, MicrophoneSilence::none, Microphone::available },
        { false, MicrophoneSilence::muted, Microphone::muted },
        { false, MicrophoneSilence::zeroVolume, Microphone::zeroVolume },
        { true, MicrophoneSilence::none, Microphone::missing },
        { true, MicrophoneSilence::muted, Microphone::missing },
        { true, MicrophoneSilence::zeroVolume, Microphone::missing },
    };
    // The silence is cast for the failure message because a scoped enum does not convert to a
    // number by itself.
    for (const Case& c : cases)
        EXPECT_EQ(TrayWindowStatus::microphone(c.missing, c.silence), c.expected)
            << "missing " << c.missing << ", silence " << static_cast<int>(c.silence);
}

// The tray icon has its own symbols: "waveform" means recording here, while
// TrayWindowStatus::symbol uses the same name for transcribing. A message shows the idle look, so
// the icon does not change when a notice comes up.
TEST(TrayIconPresentationTest, SymbolAndSpokenLabelPerStatus)
{
    struct Case {
        DictationStatus status;
        bool ready;
        TrayIconPresentation::Look expected;
        bool microphoneMissing = false;
    };
    // Shared by the idle and message rows, which must look the same when no microphone is there.
    const TrayIconPresentation::Look noMicrophone { "mic.slash", "Sayloft, no microphone" };
    const Case cases[] = {
        { DictationStatus::recording(), true, { "waveform", "Sayloft, listening" } },
        { DictationStatus::recording(), false, { "waveform", "Sayloft, starting microphone" } },
        { DictationStatus::transcribing(), false, { "ellipsis.bubble.fill", "Sayloft, transcribing" } },
        { DictationStatus::idle(), true, { "text.bubble.fill", "Sayloft, ready" } },
        { DictationStatus::message(DictationTexts::copied), true, { "text.bubble.fill", "Sayloft, ready" } },
        // Between dictations a missing microphone is what the user needs to know; a dictation
        // already under way (its microphone was there) still shows its own stage.
        { DictationStatus::idle(), false, noMicrophone, true },
        { DictationStatus::message(DictationTexts::microphoneUnreachable), false, noMicrophone, true },
        { DictationStatus::transcribing(), false, { "ellipsis.bubble.fill", "Sayloft, transcribing" }, true },
        { DictationStatus::recording(), false, { "waveform", "Sayloft, starting microphone" }, true },
    };
    // The label printed on failure is not unique, as idle and the copied message both expect
    // "Sayloft, ready"; the compared values have to tell such rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(TrayIconPresentation::look(c.status, c.ready, c.microphoneMissing), c.expected)
            << c.expected.spokenLabel.toStdString();
}

// The window goes below an icon in the upper half of the work area and above one in the lower
// half, 4 pixels away, and is then pushed inside the edges.
TEST(TrayPlacementTest, NextToTheIconInsideTheWorkArea)
{
    // Covers x 0 to 1279 and y 30 to 1023, so a window 390 wide can start at x 890 at the latest.
    const QRect work(0, 30, 1280, 994); // a top panel 30 high
    const QSize window(390, 500);
    struct Case {
        const char* name;
        QRect icon;
        QPoint expected;
    };
    // First row: the icon's centre is x 610 in whole pixels, less half the width, 195, gives 415;
    // y is 4 + 22 + 4 = 30. In the corner 1260 - 195 = 1065 is cut to 890. At the bottom 20 - 195
    // is negative and becomes 0, and y is 1000 - 4 - 500 = 496. A null icon rectangle gives 1280 -
    // 390 - 4 = 886 and 30 + 4 = 34.
    const Case cases[] = {
        { "top panel, middle: below, centred", QRect(600, 4, 22, 22), QPoint(415, 30) },
        { "top right corner: kept inside", QRect(1250, 4, 22, 22), QPoint(890, 30) },
        { "bottom panel, left: above, kept inside", QRect(10, 1000, 22, 22), QPoint(0, 496) },
        { "icon on a free-floating tray in the middle below the centre: above", QRect(600, 700, 22, 22), QPoint(415, 196) },
        { "unknown icon place: top right corner", QRect(), QPoint(886, 34) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayPlacement::topLeft(window, c.icon, work), c.expected) << c.name;
    // A window taller than the work area starts at its top.
    EXPECT_EQ(TrayPlacement::topLeft(QSize(390, 2000), QRect(600, 4, 22, 22), work).y(), 30);
}

} // namespace
} // namespace sayloft
