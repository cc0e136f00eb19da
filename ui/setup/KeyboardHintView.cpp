/*
 * Draws the row of key caps with a hand over the talk key, and puts the caption below it.
 * KeyboardHintView asks KeyboardHintPresentation for the hint once, at construction, and gives it
 * to the picture and the caption. The picture takes its motion from SwingingPicture: each timer
 * tick there requests a repaint, and paintEvent derives the hand's height, the cap's scale, its
 * border and its glow from the same pulse value, so they move together. At pulse 0 the drawing is
 * a complete still picture, which is what reduced motion shows.
 */
#include "ui/setup/KeyboardHintView.h"

#include "ui/common/SetupSymbol.h"
#include "ui/common/TextScale.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>


namespace sayloft {
namespace {

constexpr int capWidth = 64;
constexpr int capHeight = 56;
constexpr int spacing = 7;
constexpr int pointerHeight = 34;
constexpr int rowGap = 6;
constexpr double halfPeriod = 0.85;

QColor accent(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

} // namespace

// The size is fixed once from the number of caps, so `hint_` must be set before sizeHint is called
// here.
KeyboardHintPicture::KeyboardHintPicture(KeyboardHintPresentation hint, bool animate, QWidget* parent)
    : SwingingPicture(animate, halfPeriod, parent)
    , hint_(std::move(hint))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

// Four caps give 4 × 64 + 3 × 7 + 12 = 289 wide, and the height is 34 + 4 + 6 + 56 + 4 = 104. The
// 12 leaves 6 on either side of the row.
QSize KeyboardHintPicture::sizeHint() const
{
    const int count = int(hint_.caps.size());
    const int width = count * capWidth + std::max(0, count - 1) * spacing + 12;
    return { width, pointerHeight + 4 + rowGap + capHeight + 4 };
}

void KeyboardHintPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accentColor = accent(this);
    QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = palette().color(QPalette::WindowText);
    const int count = int(hint_.caps.size());
    // Repeats the row width of sizeHint without the 12 of margin; a change to the spacing has to
    // be made in both.
    const double left = (width() - (count * capWidth + std::max(0, count - 1) * spacing)) / 2.0;
    // The hand stands 4 above its place at rest and 3 below it at the swell.
    const double pointerOffset = -4 + 7 * pulse();
    const double capTop = pointerHeight + 4 + rowGap;

    for (int i = 0; i < count; ++i) {
        const QRectF cell(left + i * (capWidth + spacing), capTop, capWidth, capHeight);
        if (i == hint_.highlighted) {
            // The top of the hand runs from 4 at rest to 11 at the swell. Being 30 high, it ends
            // at 41 at the lowest, still above the cap top at 44. It is painted before the cap's
            // transform, so it moves without growing.
            const QRectF hand(cell.center().x() - 15, 4 + pointerOffset + 4, 30, 30);
            SetupSymbol::paint(p, QStringLiteral("hand.point.down.fill"), hand, accentColor);
        }
        const auto& cap = hint_.caps[size_t(i)];
        // The arrow cluster is never drawn as the talk key, even if the index points at it.
        const bool highlighted = i == hint_.highlighted && !cap.arrows;
        p.save();
        if (highlighted) {
            const double scale = 1.0 + 0.07 * pulse();
            // Moving the origin to the cap's centre and back makes the cap grow evenly around its
            // middle, up to 7 %, with its legend. The save and restore around it keep the scale
            // from reaching the next caps.
            p.translate(cell.center());
            p.scale(scale, scale);
            p.translate(-cell.center());
        }
        QColor fill = secondary;
        fill.setAlphaF(0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(highlighted ? accentColor : fill);
        p.drawRoundedRect(cell, 10, 10);
        if (highlighted) {
            // The border grows from 2 to 5 with the pulse.
            const double line = 2 + 3 * pulse();
            // The glow is a wider translucent stroke centred on the cap's edge. It is drawn before
            // the border, which then covers part of its inner half. Near rest it would be
            // invisible, so it is left out.
            if (pulse() > 0.01) {
                QColor glow = accentColor;
                glow.setAlphaF(0.35 * pulse());
                p.setPen(QPen(glow, line + 4));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(cell, 10, 10);
            }
            p.setPen(QPen(accentColor.darker(130), line));
            p.setBrush(Qt::NoBrush);
            // Inset by half the line width, so the stroke's outer side lies on the cap's edge
            // however thick it gets.
            p.drawRoundedRect(cell.adjusted(line / 2, line / 2, -line / 2, -line / 2), 10, 10);
        }
        if (cap.arrows) {
            p.setPen(Qt::NoPen);
            p.setBrush(secondary);
            // The shape points up at rotation 0, and positive angles turn clockwise: -90 points
            // left, 180 down and 90 right. Each call restores the painter, so positions do not add
            // up.
            const auto triangle = [&](QPointF centre, int rotation) {
                QPolygonF shape;
                shape << QPointF(0, -4) << QPointF(4.5, 3.5) << QPointF(-4.5, 3.5);
                p.save();
                p.translate(centre);
                p.rotate(rotation);
                p.drawPolygon(shape);
                p.restore();
            };
            const QPointF c = cell.center();
            triangle(c + QPointF(0, -7), 0);
            triangle(c + QPointF(-11, 6), -90);
            triangle(c + QPointF(0, 6), 180);
            triangle(c + QPointF(11, 6), 90);
        } else {
            // The pen still holds the border, or none, from the steps above; text is drawn with
            // the pen, so it has to be set again.
            p.setPen(highlighted ? Qt::white : primary);
            QFont glyphFont = font();
            glyphFont.setWeight(QFont::Medium);
            if (cap.name.isEmpty()) {
                // A word legend ("Ctrl") alone in the middle of the cap, as printed.
                glyphFont.setPixelSize(18);
                p.setFont(glyphFont);
                p.drawText(cell, Qt::AlignCenter, cap.glyph);
            } else {
                glyphFont.setPixelSize(22);
                p.setFont(glyphFont);
                p.drawText(QRectF(cell.left(), cell.top() + 4, cell.width(), 30), Qt::AlignCenter, cap.glyph);
                QFont nameFont = font();
                nameFont.setPixelSize(10);
                p.setFont(nameFont);
                p.drawText(QRectF(cell.left(), cell.top() + 34, cell.width(), 16), Qt::AlignCenter, cap.name);
            }
        }
        p.restore();
    }
}

KeyboardHintView::KeyboardHintView(HotkeyChoice key, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , key_(key)
{
    const KeyboardHintPresentation hint = KeyboardHintPresentation::forKey(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* picture = new KeyboardHintPicture(hint, !reduceMotion, this);
    // The name records the key and the motion setting the picture was built with.
    picture->setObjectName(QStringLiteral("%1|%2").arg(QString::fromLatin1(rawValue(key)), reduceMotion ? "true" : "false"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(KeyboardHintPresentation::sentenceHtml(hint.sentence), this);
    caption->setTextFormat(Qt::RichText);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter);
    QFont font = caption->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    caption->setFont(font);
    const int captionWidth = TextScale::scaled(400);
    caption->setFixedWidth(captionWidth);
    // Measured after the font and width are set, since both decide where the caption wraps. A
    // height taken earlier would be for the smaller text.
    caption->setMinimumHeight(caption->heightForWidth(captionWidth));
    layout->addWidget(caption);
    // All three widgets carry the unmarked wording, so assistive tools get the same sentence
    // whichever one they land on.
    setAccessibleName(hint.accessibilityLabel);
    picture->setAccessibleName(hint.accessibilityLabel);
    caption->setAccessibleName(hint.accessibilityLabel);
}

} // namespace sayloft
