/*
 * Builds the keyboard picture and texts for one talk key, and turns caption marks into rich text.
 * forKey picks a row of caps, the index of the cap to highlight, and two wordings of one
 * instruction: a caption with double asterisks and a label without marks. The three right-hand
 * keys share one row and differ only in index and wording. sentenceHtml later converts the caption
 * for a rich-text label.
 */
#include "ui/setup/KeyboardHintPresentation.h"

#include "ui/common/TalkKeyNames.h"

namespace sayloft {
namespace {

using Cap = KeyboardHintPresentation::Cap;

Cap cap(const TalkKeyNames::Legend& legend) { return Cap { false, legend.glyph, legend.name }; }
const Cap arrows { true, {}, {} };

// The right-hand end of a PC keyboard's bottom row, then the arrow keys.
std::vector<Cap> rightHandRow()
{
    // The order is fixed by forKey, which refers to these caps by position: alt 0, super 1, ctrl
    // 2. The arrows at 3 are never the highlighted one.
    return { cap(TalkKeyNames::alt), cap(TalkKeyNames::super), cap(TalkKeyNames::ctrl), arrows };
}

// `symbolNote` goes in directly after the word "key", so it has to bring its own leading space or
// comma; empty leaves the sentence unbroken.
QString rightHandSentence(HotkeyChoice key, const QString& symbolNote)
{
    return QStringLiteral("Hold the **") + TalkKeyNames::name(key) + QStringLiteral("** key") + symbolNote
        + QStringLiteral(" at the **bottom-right** of your keyboard.");
}

QString rightHandLabel(HotkeyChoice key, const QString& symbolNote)
{
    return QStringLiteral("Hold the ") + TalkKeyNames::name(key) + QStringLiteral(" key") + symbolNote
        + QStringLiteral(", at the bottom right of your keyboard.");
}

} // namespace

KeyboardHintPresentation KeyboardHintPresentation::forKey(HotkeyChoice choice)
{
    switch (choice) {
    case HotkeyChoice::rightAlt:
        return { rightHandRow(), 0, rightHandSentence(choice, {}), rightHandLabel(choice, {}) };
    case HotkeyChoice::rightSuper:
        return { rightHandRow(), 1, rightHandSentence(choice, QStringLiteral(" (") + TalkKeyNames::superSymbol + QStringLiteral(")")),
            rightHandLabel(choice, QStringLiteral(", the one with the Windows logo")) };
    case HotkeyChoice::rightControl:
        return { rightHandRow(), 2, rightHandSentence(choice, {}), rightHandLabel(choice, {}) };
    case HotkeyChoice::fn:
        // Most laptops put Fn between the left Ctrl and Super keys.
        return { { cap(TalkKeyNames::ctrl), cap(TalkKeyNames::fnKey), cap(TalkKeyNames::super), cap(TalkKeyNames::alt) }, 1,
            QStringLiteral("Hold the **") + TalkKeyNames::name(choice) + QStringLiteral("** key, usually at the **bottom-left** of your keyboard."),
            QStringLiteral("Hold the ") + TalkKeyNames::name(choice) + QStringLiteral(" key, usually at the bottom left of your keyboard.") };
    }
    // Reached only by a value outside the four cases. It ends after one extra call, because
    // rightControl returns from the switch.
    return forKey(HotkeyChoice::rightControl);
}

QString KeyboardHintPresentation::sentenceHtml(const QString& sentence)
{
    QString html;
    bool bold = false;
    // Each mark separates two parts, so the tag for a mark is written just before the part that
    // follows it. "Hold the **Fn** key" gives three parts: part 1 is preceded by an opening tag,
    // part 2 by a closing one.
    const QStringList parts = sentence.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An unmatched last mark stays as text.
        if (i > 0) {
            // A mark closes open bold, or opens it when another mark is still to come. In "a ** b"
            // the only mark is the last, so it is written out as text.
            const bool closes = bold || i < parts.size() - 1;
            if (closes) {
                html += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
                bold = !bold;
            } else {
                html += QStringLiteral("**");
            }
        }
        // Escaping is done per part, after splitting, so the tags added here survive while a "<"
        // or "&" in the text shows as itself.
        html += parts[i].toHtmlEscaped();
    }
    if (bold)
        html += QStringLiteral("</b>");
    return html;
}

} // namespace sayloft
