/*
 * Describes the talk key for the keyboard drawing: a row of caps, the position of the key to
 * highlight, a caption with the important words between double asterisks, and the same advice as
 * plain text. forKey picks these by the chosen hotkey, and sentenceHtml turns such a caption into
 * HTML with bold text.
 */
#include "ui/KeyboardHintPresentation.h"

namespace sayloft {
namespace {

using Cap = KeyboardHintPresentation::Cap;

// Decodes as UTF-8 because the glyphs lie outside Latin-1. The false sets a labelled key apart
// from the arrows cap below, which has no text.
Cap key(const char* glyph, const char* name) { return Cap { false, QString::fromUtf8(glyph), QString::fromUtf8(name) }; }
const Cap arrows { true, {}, {} };

} // namespace

KeyboardHintPresentation KeyboardHintPresentation::forKey(HotkeyChoice choice)
{
    switch (choice) {
    case HotkeyChoice::rightAlt:
        // The number after the caps is the highlighted position, counted from 0: here 1, the
        // option key. It must be adjusted whenever caps are added or reordered.
        return { { key("\u2318", "command"), key("\u2325", "option"), arrows }, 1,
            QString::fromUtf8("Hold the **option** key (\u2325) at the **bottom-right** of your keyboard."),
            QStringLiteral("Hold the right option key, at the bottom right of your keyboard.") };
    case HotkeyChoice::rightSuper:
        return { { key("\u2318", "command"), key("\u2325", "option"), arrows }, 0,
            QString::fromUtf8("Hold the **command** key (\u2318) at the **bottom-right** of your keyboard."),
            QStringLiteral("Hold the right command key, at the bottom right of your keyboard.") };
    case HotkeyChoice::rightControl:
        // This row has a control cap before the arrows, so the highlighted position is 2.
        return { { key("\u2318", "command"), key("\u2325", "option"), key("\u2303", "control"), arrows }, 2,
            QString::fromUtf8("Hold the **control** key (\u2303) at the **bottom-right** of your keyboard."),
            QStringLiteral("Hold the right control key, at the bottom right of your keyboard.") };
    case HotkeyChoice::fn:
        return { { key("\U0001F310", "fn"), key("\u2303", "control"), key("\u2325", "option") }, 0,
            QString::fromUtf8("Hold the **fn** key (\U0001F310), usually at the **bottom-left** of your keyboard."),
            QStringLiteral("Hold the fn key, usually at the bottom left of your keyboard.") };
    }
    // Reached only with a value outside the cases above. The recursion ends at once, since
    // rightAlt has its own case.
    return forKey(HotkeyChoice::rightAlt);
}

QString KeyboardHintPresentation::sentenceHtml(const QString& sentence)
{
    QString html;
    bool bold = false;
    // Each boundary between two parts stands for one mark: "Hold the **fn** key" gives three
    // parts, and bold starts before the second and ends before the third.
    const QStringList parts = sentence.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An unmatched last mark stays as text.
        if (i > 0) {
            // A mark counts if it closes open bold text or if another mark follows to close it. In
            // "a**b" neither is true, so the asterisks are kept.
            const bool closes = bold || i < parts.size() - 1;
            if (closes) {
                html += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
                bold = !bold;
            } else {
                html += QStringLiteral("**");
            }
        }
        // Escaped part by part, so that the bold tags added here are not escaped too.
        html += parts[i].toHtmlEscaped();
    }
    if (bold)
        html += QStringLiteral("</b>");
    return html;
}

} // namespace sayloft
