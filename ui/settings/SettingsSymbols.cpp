/*
 * Draws each pictogram as vector shapes on a transparent square. pixmap() prepares the canvas and
 * hands it to paint(), which picks a branch by name and places nearly everything as fractions of
 * the given rectangle, so one set of numbers serves all sizes. The two lock symbols share shield()
 * and drawLock(). icon() collects three pixmaps of one symbol into a QIcon. Nothing is kept
 * between calls, and the colour is baked into the pixels, so a new colour needs a new icon.
 */
#include "ui/settings/SettingsSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace sayloft::SettingsSymbols {
namespace {

// Runs clockwise from the top centre, with y growing downward. The second curve repeats the first
// one's control points mirrored about the centre line, so a change to one side has to be made on
// the other to keep the outline symmetrical.
QPainterPath shield(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.center().x(), r.top());
    path.lineTo(r.right(), r.top() + r.height() * 0.18);
    path.cubicTo(r.right(), r.top() + r.height() * 0.62, r.center().x() + r.width() * 0.2, r.bottom() - r.height() * 0.08,
        r.center().x(), r.bottom());
    path.cubicTo(r.center().x() - r.width() * 0.2, r.bottom() - r.height() * 0.08, r.left(), r.top() + r.height() * 0.62,
        r.left(), r.top() + r.height() * 0.18);
    path.closeSubpath();
    return path;
}

// Leaves its own pen and brush set on the painter, so anything drawn afterwards has to set them
// again.
void drawLock(QPainter& p, const QRectF& r, const QColor& color)
{
    const QRectF body(r.left() + r.width() * 0.2, r.top() + r.height() * 0.45, r.width() * 0.6, r.height() * 0.42);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(body, r.width() * 0.06, r.width() * 0.06);
    QPen pen(color, r.width() * 0.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(r.left() + r.width() * 0.3, r.top() + r.height() * 0.12, r.width() * 0.4, r.height() * 0.6);
    // Qt arc angles are sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half. The arc ends at 0.42 of the height and the body begins at 0.45; the two
    // short lines below close that gap.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
}

void paint(QPainter& p, const QString& name, const QRectF& r, const QColor& color)
{
    const qreal w = r.width();
    // The floor keeps strokes visible in small symbols: a width of 16 gives 1.28, while 12 would
    // give 0.96 and gets 1.2.
    QPen line(color, std::max<qreal>(1.2, w * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (name == QStringLiteral("gearshape")) {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        const QPointF c = r.center();
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * w * 0.3, c + QPointF(std::cos(a), std::sin(a)) * w * 0.45);
        }
        p.drawEllipse(c, w * 0.3, w * 0.3);
        p.drawEllipse(c, w * 0.11, w * 0.11);
    } else if (name == QStringLiteral("character.book.closed")) {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        const QRectF book = r.adjusted(w * 0.18, w * 0.08, -w * 0.18, -w * 0.08);
        p.drawRoundedRect(book, w * 0.06, w * 0.06);
        p.drawLine(QPointF(book.left() + w * 0.14, book.top()), QPointF(book.left() + w * 0.14, book.bottom()));
        QFont font = p.font();
        font.setPixelSize(std::max(6, static_cast<int>(w * 0.38)));
        font.setBold(true);
        p.setFont(font);
        p.drawText(book.adjusted(w * 0.14, 0, 0, 0), Qt::AlignCenter, QStringLiteral("A"));
    } else if (name == QStringLiteral("speedometer")) {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        const QRectF dial(r.left() + w * 0.08, r.top() + w * 0.18, w * 0.84, w * 0.84);
        // Starts 20 degrees below the right horizontal and sweeps 220, leaving the bottom open.
        // The full circle would reach 1.02 of the width, past the edge, but the drawn part ends
        // near 0.74.
        p.drawArc(dial, -20 * 16, 220 * 16);
        const QPointF c = dial.center();
        p.drawLine(c, c + QPointF(w * 0.22, -w * 0.2));
        p.setBrush(color);
        p.drawEllipse(c, w * 0.05, w * 0.05);
    } else if (name == QStringLiteral("checkmark.seal")) {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        QPainterPath seal;
        const QPointF c = r.center();
        // Steps of 15 degrees alternate between the outer and inner radius, giving twelve points.
        // Step 24 returns to the starting angle and closes the outline.
        for (int i = 0; i <= 24; ++i) {
            const double a = i * std::numbers::pi / 12;
            const double radius = (i % 2 ? 0.38 : 0.45) * w;
            const QPointF point = c + QPointF(std::cos(a), std::sin(a)) * radius;
            if (i == 0)
                seal.moveTo(point);
            else
                seal.lineTo(point);
        }
        p.drawPath(seal);
        p.drawPolyline(QPolygonF({ c + QPointF(-w * 0.15, 0), c + QPointF(-w * 0.03, w * 0.12), c + QPointF(w * 0.16, -w * 0.12) }));
    } else if (name == QStringLiteral("lock.shield") || name == QStringLiteral("lock.shield.fill")) {
        const bool filled = name.endsWith(QStringLiteral(".fill"));
        const QRectF outer = r.adjusted(w * 0.1, w * 0.04, -w * 0.1, -w * 0.04);
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(shield(outer));
            // White, because a lock in the shield's own colour would vanish against the filled
            // shape.
            drawLock(p, outer.adjusted(outer.width() * 0.22, outer.height() * 0.18, -outer.width() * 0.22, -outer.height() * 0.22),
                Qt::white);
        } else {
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawPath(shield(outer));
            drawLock(p, outer.adjusted(outer.width() * 0.25, outer.height() * 0.2, -outer.width() * 0.25, -outer.height() * 0.25),
                color);
        }
    }
}

} // namespace

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    // The pixmap is allocated in device pixels but painted in logical units: size 16 at ratio 2
    // gives 32 by 32 pixels, still drawn as 0 to 16. The ratio has to be set before the painter is
    // created.
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, name, QRectF(0, 0, size, size), color);
    return result;
}

QIcon icon(const QString& name, const QColor& color)
{
    QIcon result;
    for (int size : { 16, 24, 32 })
        result.addPixmap(pixmap(name, size, color));
    return result;
}

} // namespace sayloft::SettingsSymbols
