/*
 * Draws named icons as vector shapes in one colour, either live in a fixed-size widget or once
 * into a pixmap for a QIcon. Both routes end in the same static `paint`, which passes some names
 * to SetupSymbol and draws the others from fractions of the target rectangle, so shapes scale with
 * it. Small helpers supply the disc, the round-capped line and the circular arrow.
 */
#include "ui/accuracylab/AccuracyLabSymbol.h"

#include "ui/common/SetupSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace sayloft {
namespace {

// Maps fractions of the rectangle to a point, with y growing downwards: in a 20 by 20 rectangle at
// the origin, (0.5, 0.25) is (10, 5).
QPointF at(const QRectF& r, double x, double y)
{
    return {r.left() + x * r.width(), r.top() + y * r.height()};
}

// Leaves the painter without a pen, which the stop symbol relies on when it fills its square next.
void disc(QPainter& p, const QRectF& r, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double inset = r.width() * 0.04;
    p.drawEllipse(r.adjusted(inset, inset, -inset, -inset));
}

// A circular arrow from `startDegrees` sweeping `sweep` degrees, with its head at the end.
void circularArrow(QPainter& p, const QRectF& r, const QColor& color, double startDegrees, double sweep)
{
    const double w = r.width();
    const QRectF ring = r.adjusted(w * 0.18, w * 0.18, -w * 0.18, -w * 0.18);
    p.setPen(QPen(color, w * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counterclockwise from three o'clock: a sweep
    // of -300 degrees is passed as -4800 and runs clockwise.
    p.drawArc(ring, static_cast<int>(startDegrees * 16), static_cast<int>(sweep * 16));
    const double end = (startDegrees + sweep) * std::numbers::pi / 180;
    // Sine is subtracted because screen y grows downwards while the arc's angles grow
    // counterclockwise.
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(end), ring.center().y() - ring.height() / 2 * std::sin(end));
    const double direction = sweep < 0 ? -1 : 1;
    // The direction of travel at the arc's end, reversed for a clockwise sweep. Starting at 120
    // and sweeping -300 ends at -180 degrees, on the left side, where the tangent is (0, -1) and
    // the head points up.
    const QPointF tangent(-std::sin(end) * direction, -std::cos(end) * direction);
    const QPointF normal(std::cos(end), -std::sin(end));
    QPolygonF head;
    head << tip + tangent * w * 0.16 << tip + normal * w * 0.13 << tip - normal * w * 0.13;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

void line(QPainter& p, QPointF a, QPointF b, const QColor& color, double width)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

} // namespace

AccuracyLabSymbol::AccuracyLabSymbol(QString name, int size, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(std::move(color))
{
    setFixedSize(size, size);
    // Reads `name_` because the constructor argument has already been moved from.
    setObjectName(QStringLiteral("symbol:") + name_);
}

void AccuracyLabSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, name_, rect(), color_);
}

QIcon AccuracyLabSymbol::icon(const QString& name, const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before drawing to keep the
    // background transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, name, QRectF(0, 0, size, size), color);
    return QIcon(pixmap);
}

// Strokes and corner radii are mostly scaled by the width alone, so the proportions fit a square
// rectangle, which is what both the widget and `icon` pass.
void AccuracyLabSymbol::paint(QPainter& p, const QString& name, const QRectF& r, const QColor& color)
{
    static const QStringList drawnBySetup = {"checkmark.circle.fill", "checkmark.seal.fill", "mic.circle.fill",
        "mic.fill", "exclamationmark.triangle.fill"};
    if (drawnBySetup.contains(name)) {
        SetupSymbol::paint(p, name, r, color);
        return;
    }
    if (name == "mic") {
        SetupSymbol::paint(p, QStringLiteral("mic.fill"), r, color);
        return;
    }
    // Saved only after the early returns above, so each path from here on reaches the matching
    // restore and the caller's pen, brush and hints come back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    const QColor light(255, 255, 255);
    if (name == "exclamationmark.circle.fill") {
        disc(p, r, color);
        line(p, at(r, 0.5, 0.26), at(r, 0.5, 0.56), light, w * 0.11);
        // Equal end points with a round cap leave a dot, the lower part of the exclamation mark.
        line(p, at(r, 0.5, 0.74), at(r, 0.5, 0.74), light, w * 0.12);
    } else if (name == "minus.circle.fill" || name == "plus.circle.fill" || name == "stop.circle.fill") {
        disc(p, r, color);
        if (name == "stop.circle.fill") {
            p.setBrush(light);
            p.drawRoundedRect(QRectF(at(r, 0.33, 0.33), at(r, 0.67, 0.67)), w * 0.05, w * 0.05);
        } else {
            // The horizontal bar serves both minus and plus; plus adds the vertical one.
            line(p, at(r, 0.28, 0.5), at(r, 0.72, 0.5), light, w * 0.11);
            if (name == "plus.circle.fill")
                line(p, at(r, 0.5, 0.28), at(r, 0.5, 0.72), light, w * 0.11);
        }
    } else if (name == "checkmark.seal") {
        QPolygonF seal;
        const int points = 24;
        // Points 15 degrees apart alternate between radii of 0.45 and 0.38 of the width, giving an
        // edge with 12 bumps.
        for (int i = 0; i < points; ++i) {
            const double angle = i * 2 * std::numbers::pi / points;
            const double radius = (i % 2 ? 0.38 : 0.45) * w;
            seal << QPointF(r.center().x() + radius * std::cos(angle), r.center().y() + radius * std::sin(angle));
        }
        p.setPen(QPen(color, w * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(seal);
        QPolygonF check;
        check << at(r, 0.33, 0.5) << at(r, 0.45, 0.62) << at(r, 0.68, 0.38);
        p.drawPolyline(check);
    } else if (name == "stop.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(r, 0.2, 0.2), at(r, 0.8, 0.8)), w * 0.08, w * 0.08);
    } else if (name == "circle.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.center(), w * 0.28, w * 0.28);
    } else if (name == "clock") {
        p.setPen(QPen(color, w * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
        line(p, r.center(), at(r, 0.5, 0.27), color, w * 0.08);
        line(p, r.center(), at(r, 0.68, 0.58), color, w * 0.08);
    } else if (name == "arrow.clockwise") {
        circularArrow(p, r, color, 120, -300);
    } else if (name == "arrow.trianglehead.counterclockwise") {
        circularArrow(p, r, color, 60, 300);
    } else if (name == "arrow.triangle.swap") {
        // Each arrow is a shaft with a single barb; the lower one is the upper turned by 180
        // degrees about the centre.
        line(p, at(r, 0.18, 0.35), at(r, 0.8, 0.35), color, w * 0.09);
        line(p, at(r, 0.62, 0.2), at(r, 0.8, 0.35), color, w * 0.09);
        line(p, at(r, 0.82, 0.65), at(r, 0.2, 0.65), color, w * 0.09);
        line(p, at(r, 0.38, 0.8), at(r, 0.2, 0.65), color, w * 0.09);
    } else if (name == "sparkles") {
        auto star = [&](QPointF c, double size) {
            QPainterPath path;
            path.moveTo(c.x(), c.y() - size);
            // Using the centre as control point bends each side inwards, which makes a
            // four-pointed star with concave edges.
            path.quadTo(c, QPointF(c.x() + size, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() + size));
            path.quadTo(c, QPointF(c.x() - size, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() - size));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(path);
        };
        star(at(r, 0.42, 0.55), w * 0.36);
        star(at(r, 0.78, 0.22), w * 0.18);
    } else if (name == "hand.raised.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(r, 0.25, 0.45), at(r, 0.75, 0.92)), w * 0.14, w * 0.14);
        // Fingers start at x 0.25, 0.38, 0.51 and 0.64, the outer two 0.08 lower. Their lower
        // ends, at 0.57 or 0.65, overlap the palm that begins at 0.45, so the hand reads as one
        // shape.
        for (int finger = 0; finger < 4; ++finger)
            p.drawRoundedRect(QRectF(at(r, 0.25 + finger * 0.13, 0.12 + (finger == 0 || finger == 3 ? 0.08 : 0)),
                                  QSizeF(w * 0.1, w * 0.45)), w * 0.05, w * 0.05);
    } else if (name == "play.fill") {
        QPolygonF triangle;
        triangle << at(r, 0.25, 0.15) << at(r, 0.85, 0.5) << at(r, 0.25, 0.85);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(triangle);
    } else if (name == "waveform") {
        const double heights[] = {0.2, 0.45, 0.7, 0.4, 0.6, 0.25};
        for (int k = 0; k < 6; ++k) {
            const double x = 0.12 + k * 0.15;
            // Bars are centred on the middle line: the third, of height 0.7, runs from 0.15 to
            // 0.85 at x 0.42.
            line(p, at(r, x, 0.5 - heights[k] / 2), at(r, x, 0.5 + heights[k] / 2), color, w * 0.08);
        }
    } else if (name == "chevron.left" || name == "chevron.right") {
        const bool left = name == "chevron.left";
        p.setPen(QPen(color, w * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF chevron;
        // The right chevron mirrors the left about x 0.5: 0.62 becomes 0.38 and 0.34 becomes 0.66.
        chevron << at(r, left ? 0.62 : 0.38, 0.18) << at(r, left ? 0.34 : 0.66, 0.5) << at(r, left ? 0.62 : 0.38, 0.82);
        p.drawPolyline(chevron);
    } else if (name == "chart.bar.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(r, 0.12, 0.55), at(r, 0.32, 0.88)), 2, 2);
        p.drawRoundedRect(QRectF(at(r, 0.4, 0.32), at(r, 0.6, 0.88)), 2, 2);
        p.drawRoundedRect(QRectF(at(r, 0.68, 0.12), at(r, 0.88, 0.88)), 2, 2);
    } else if (name == "envelope") {
        p.setPen(QPen(color, w * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QRectF body(at(r, 0.1, 0.24), at(r, 0.9, 0.76));
        p.drawRoundedRect(body, w * 0.05, w * 0.05);
        QPolygonF flap;
        flap << body.topLeft() << at(r, 0.5, 0.54) << body.topRight();
        p.drawPolyline(flap);
    } else {
        // An unknown name still shows something: a plain ellipse at quarter opacity, replacing
        // whatever alpha the colour had.
        QColor soft = color;
        soft.setAlphaF(0.25);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(r);
    }
    p.restore();
}

} // namespace sayloft
