/*
 * Draws a named symbol straight onto a painter, with its shape given as fractions of the target
 * rectangle's width. The widget stores a name and a colour, and its paint event hands both to the
 * static paint function, which other code can also call on a painter of its own. That function
 * picks a branch by name, draws a background where the symbol has one, and calls the helpers for a
 * tick, a microphone or a hand. The helpers leave their pen and brush set, and the save and
 * restore around the branches keep those from the caller. Many heights are measured from the
 * width, so the rectangle should be square.
 */
#include "ui/common/SetupSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace sayloft {
namespace {

// Strokes a tick through three points. In a 40-pixel square the pen is 4 pixels wide and the line
// runs from (11.2, 20.8) down to (17.6, 26.8) and up to (28.8, 14.4).
void check(QPainter& p, const QRectF& r, const QColor& color)
{
    QPen pen(color, r.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // drawPath also fills an open path as if it were closed, so the brush left by the caller's
    // background has to go first.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.67);
    path.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.36);
    p.drawPath(path);
}

// Draws the capsule, the cup around it and the stem, all in one colour, so the caller chooses a
// colour that stands out from what lies behind.
void mic(QPainter& p, const QRectF& r, const QColor& color)
{
    const double w = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The corner radius is half the capsule's width, which makes both ends half circles.
    p.drawRoundedRect(QRectF(r.center().x() - w * 0.11, r.top() + w * 0.2, w * 0.22, w * 0.36), w * 0.11, w * 0.11);
    QPen pen(color, w * 0.06, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. Half a
    // turn from 180 degrees therefore passes through the bottom and leaves the cup open at the
    // top. Its lowest point is at 0.3 + 0.36 = 0.66 of the width, where the stem begins.
    p.drawArc(QRectF(r.center().x() - w * 0.19, r.top() + w * 0.3, w * 0.38, w * 0.36), 180 * 16, 180 * 16);
    p.drawLine(QPointF(r.center().x(), r.top() + w * 0.66), QPointF(r.center().x(), r.top() + w * 0.78));
}

// Builds a hand from rounded rectangles: a palm, four fingers and a thumb. Fingers are raised from
// the left, so 1 raises the first and 4 raises them all.
void hand(QPainter& p, const QRectF& r, const QColor& color, int raisedFingers, bool down)
{
    p.save();
    if (down) {
        // Moving the centre to the origin and back makes the half turn happen in place; a bare
        // rotate would swing the hand out of the rectangle. The turn also puts the thumb on the
        // other side.
        p.translate(r.center());
        p.rotate(180);
        p.translate(-r.center());
    }
    const double w = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QRectF palm(r.left() + w * 0.22, r.top() + w * 0.45, w * 0.56, w * 0.45);
    p.drawRoundedRect(palm, w * 0.14, w * 0.14);
    // Four fingers of 0.12 and three gaps of 0.027 add up to 0.561, practically the palm's width
    // of 0.56.
    const double finger = w * 0.12;
    for (int i = 0; i < 4; ++i) {
        const bool raised = i < raisedFingers;
        // Raised fingers are 0.42, 0.35, 0.32 and 0.29 of the width from left to right, and a
        // folded one is 0.16. The bottom 0.08 of a finger lies inside the palm so that no seam
        // shows, which leaves a folded finger as a knuckle 0.08 high.
        const double height = raised ? w * (i == 0 ? 0.42 : 0.38 - i * 0.03) : w * 0.16;
        const QRectF rect(palm.left() + i * (finger + w * 0.027), palm.top() - height + w * 0.08, finger, height);
        p.drawRoundedRect(rect, finger / 2, finger / 2);
    }
    // The thumb.
    p.save();
    // The origin moves to the thumb's base first, so the tilt turns about that point. The
    // rectangle reaches 0.04 of the width behind it, into the palm.
    p.translate(palm.right() - w * 0.02, palm.top() + w * 0.16);
    p.rotate(-35);
    p.drawRoundedRect(QRectF(-finger / 2, -w * 0.24, finger, w * 0.28), finger / 2, finger / 2);
    p.restore();
    p.restore();
}

} // namespace

SetupSymbol::SetupSymbol(QString name, int size, QColor color, QWidget* parent)
    : QWidget(parent)
    , name_(std::move(name))
    , color_(std::move(color))
{
    setFixedSize(size, size);
    // Clicks go through to the widget underneath, so a symbol placed on a clickable parent does
    // not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SetupSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The conversion to QRectF gives an exact centre: 7.5 for a 15-pixel widget, where the integer
    // rectangle would say 7.
    paint(painter, name_, rect(), color_);
}

void SetupSymbol::paint(QPainter& p, const QString& name, const QRectF& r, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    const QColor light = QColor(255, 255, 255);
    // The alpha is replaced, not multiplied, so a colour that is already translucent also ends up
    // at a quarter. The fallback at the end uses it.
    QColor soft = color;
    soft.setAlphaF(0.25);
    if (name == "checkmark.circle.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
        check(p, r, light);
    } else if (name == "checkmark.seal.fill") {
        QPolygonF seal;
        // Radii alternate between 0.48 and 0.42 of the width every 15 degrees, so 24 points give
        // 12 teeth. An odd count would put two outer points side by side where the outline closes.
        const int points = 24;
        for (int i = 0; i < points; ++i) {
            const double angle = i * 2 * std::numbers::pi / points;
            const double radius = (i % 2 ? 0.42 : 0.48) * w;
            seal << QPointF(r.center().x() + radius * std::cos(angle), r.center().y() + radius * std::sin(angle));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(seal);
        check(p, r, light);
    } else if (name == "mic.slash") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
        mic(p, r, light);
        p.setPen(QPen(light, w * 0.07, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + w * 0.28, r.top() + w * 0.24), QPointF(r.left() + w * 0.72, r.top() + w * 0.76));
    } else if (name == "mic.circle.fill" || name == "mic.fill") {
        if (name == "mic.circle.fill") {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
            mic(p, r, light);
        } else {
            // There is no disc behind this one, so the microphone itself takes the symbol's
            // colour.
            mic(p, r, color);
        }
    } else if (name == "keyboard.fill") {
        const QRectF body(r.left() + w * 0.04, r.top() + w * 0.22, w * 0.92, w * 0.56);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(body, w * 0.08, w * 0.08);
        p.setBrush(light);
        // Keys of 0.09 at a pitch of 0.12 leave gaps of 0.03. Seven of them end at 0.07 + 0.72 +
        // 0.09 = 0.88 of the body's 0.92 width, and the third row ends at 0.40, just above the
        // space bar at 0.43.
        const double key = w * 0.09;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 7; ++column)
                p.drawRoundedRect(QRectF(body.left() + w * 0.07 + column * w * 0.12, body.top() + w * 0.07 + row * w * 0.12, key, key), 2, 2);
        p.drawRoundedRect(QRectF(body.left() + w * 0.25, body.bottom() - w * 0.13, w * 0.42, key * 0.8), 2, 2);
    } else if (name == "hand.wave.fill") {
        p.translate(r.center());
        p.rotate(-18);
        p.translate(-r.center());
        hand(p, r, color, 4, false);
    } else if (name == "hand.point.up.left.fill") {
        hand(p, r, color, 1, false);
    } else if (name == "hand.point.down.fill") {
        hand(p, r, color, 1, true);
    } else if (name == "cursorarrow.rays") {
        // The points are fractions of the square, scaled in place by the loop below. The first is
        // the arrow's tip, and the rays further down repeat its 0.42 and 0.38, so the two must
        // change together.
        QPolygonF arrow;
        arrow << QPointF(0.42, 0.38) << QPointF(0.42, 0.9) << QPointF(0.54, 0.78) << QPointF(0.63, 0.95) << QPointF(0.71, 0.91)
              << QPointF(0.62, 0.74) << QPointF(0.78, 0.73);
        for (QPointF& point : arrow)
            point = QPointF(r.left() + point.x() * w, r.top() + point.y() * w);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(arrow);
        p.setPen(QPen(color, w * 0.05, Qt::SolidLine, Qt::RoundCap));
        const QPointF tip(r.left() + 0.42 * w, r.top() + 0.38 * w);
        // The y axis points down, so these angles run left, up-left, up and up-right, away from
        // the arrow's body. A ray starts 0.12 of the width from the tip, which keeps it clear of
        // the arrow.
        for (int angle : { 180, 225, 270, 315 }) {
            const double a = angle * std::numbers::pi / 180;
            p.drawLine(tip + QPointF(std::cos(a), std::sin(a)) * w * 0.12, tip + QPointF(std::cos(a), std::sin(a)) * w * 0.26);
        }
    } else if (name == "exclamationmark.triangle.fill") {
        QPolygonF triangle;
        triangle << QPointF(r.center().x(), r.top() + w * 0.08) << QPointF(r.right() - w * 0.04, r.bottom() - w * 0.1)
                 << QPointF(r.left() + w * 0.04, r.bottom() - w * 0.1);
        // The outline has the fill's colour and serves to round the triangle's corners through its
        // round joins.
        p.setPen(QPen(color, w * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPolygon(triangle);
        p.setPen(QPen(light, w * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.center().x(), r.top() + w * 0.38), QPointF(r.center().x(), r.top() + w * 0.62));
        // A single point drawn with a round cap becomes a dot as wide as the pen, 0.1 of the
        // width.
        p.drawPoint(QPointF(r.center().x(), r.top() + w * 0.77));
    } else if (name == "arrow.up") {
        p.setPen(QPen(color, w * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(r.center().x(), r.top() + w * 0.15), QPointF(r.center().x(), r.bottom() - w * 0.1));
        QPainterPath head;
        head.moveTo(r.left() + w * 0.2, r.top() + w * 0.45);
        head.lineTo(r.center().x(), r.top() + w * 0.12);
        head.lineTo(r.right() - w * 0.2, r.top() + w * 0.45);
        p.drawPath(head);
    } else {
        // A name that matches no branch still shows something: a pale disc over the whole
        // rectangle.
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(r);
    }
    p.restore();
}

} // namespace sayloft
