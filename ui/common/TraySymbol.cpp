/*
 * Draws a symbol chosen by name from strokes and fills placed as fractions of the rectangle's
 * width. Both ways to show one end in the same paint function: the icon function runs it on a
 * transparent pixmap, and the widget runs it on the largest centred square that fits. The helpers
 * change pen and brush freely, because paint saves the painter's state first and restores it last.
 * Heights are measured from the width too, so callers pass a square.
 */
#include "ui/common/TraySymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace sayloft {

namespace {

// The filled flag changes the capsule alone; its outline, the cup and the stand are stroked the
// same way in both forms.
void microphone(QPainter& p, const QRectF& r, const QColor& c, bool filled)
{
    const double w = r.width();
    const QRectF capsule(r.left() + w * 0.34, r.top() + w * 0.06, w * 0.32, w * 0.52);
    QPen pen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawRoundedRect(capsule, w * 0.16, w * 0.16);
    p.setBrush(Qt::NoBrush);
    // The arc runs from 200 degrees counterclockwise to 340, through the bottom, in Qt's
    // sixteenths of a degree. Its lowest point is at 0.22 + 0.52 = 0.74 of the width, where the
    // stem starts.
    p.drawArc(QRectF(r.left() + w * 0.2, r.top() + w * 0.22, w * 0.6, w * 0.52), 200 * 16, 140 * 16);
    p.drawLine(QPointF(r.center().x(), r.top() + w * 0.74), QPointF(r.center().x(), r.top() + w * 0.9));
    p.drawLine(QPointF(r.left() + w * 0.36, r.top() + w * 0.9), QPointF(r.left() + w * 0.64, r.top() + w * 0.9));
}

void waveform(QPainter& p, const QRectF& r, const QColor& c)
{
    const double w = r.width();
    p.setPen(QPen(c, w * 0.085, Qt::SolidLine, Qt::RoundCap));
    // Bar heights as fractions of the width, centred on the middle line: in a 100-pixel square the
    // third bar runs from 15 to 85. The loop's count of 6 must match this table, and its step of
    // 0.144 spreads six bars evenly from 0.14 to 0.86.
    const double heights[] = { 0.2, 0.45, 0.7, 0.4, 0.6, 0.3 };
    for (int i = 0; i < 6; ++i) {
        const double x = r.left() + w * (0.14 + 0.144 * i);
        const double h = w * heights[i];
        p.drawLine(QPointF(x, r.center().y() - h / 2), QPointF(x, r.center().y() + h / 2));
    }
}

QPainterPath bubble(const QRectF& r)
{
    const double w = r.width();
    QPainterPath path;
    const QRectF body(r.left() + w * 0.06, r.top() + w * 0.12, w * 0.88, w * 0.62);
    path.addRoundedRect(body, w * 0.2, w * 0.2);
    QPainterPath tail;
    // The tail begins 0.05 of the width inside the body, so the union below merges the two into
    // one outline without a seam.
    tail.moveTo(r.left() + w * 0.24, body.bottom() - w * 0.05);
    tail.lineTo(r.left() + w * 0.18, r.top() + w * 0.92);
    tail.lineTo(r.left() + w * 0.48, body.bottom() - w * 0.05);
    tail.closeSubpath();
    return path.united(tail);
}

void bubbleSymbol(QPainter& p, const QRectF& r, const QColor& c, bool dots)
{
    const double w = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath path = bubble(r);
    // The marks inside are cut out so the panel shows through.
    QPainterPath marks;
    if (dots) {
        // The dots sit at 0.3, 0.5 and 0.7 across and at 0.43 down, which is the middle of the
        // bubble's body without its tail.
        for (int i = 0; i < 3; ++i)
            marks.addEllipse(QPointF(r.left() + w * (0.3 + 0.2 * i), r.top() + w * 0.43), w * 0.065, w * 0.065);
    } else {
        marks.addRoundedRect(QRectF(r.left() + w * 0.24, r.top() + w * 0.3, w * 0.52, w * 0.08), w * 0.04, w * 0.04);
        // The second line is shorter, like the last line of a paragraph.
        marks.addRoundedRect(QRectF(r.left() + w * 0.24, r.top() + w * 0.48, w * 0.36, w * 0.08), w * 0.04, w * 0.04);
    }
    p.drawPath(path.subtracted(marks));
}

void circled(QPainter& p, const QRectF& r, const QColor& c, bool filled)
{
    const double w = r.width();
    p.setPen(filled ? Qt::NoPen : QPen(c, w * 0.08));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    // The inset of 0.08 leaves room for the half of the pen, 0.04, that falls outside the ellipse,
    // so the ring is not cut off at the edge.
    p.drawEllipse(r.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
}

} // namespace

void TraySymbol::paint(QPainter& p, const QString& name, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    // Maps fractions of the square to painter coordinates; both axes are scaled by the width.
    auto at = [&](double x, double y) { return QPointF(r.left() + w * x, r.top() + w * y); };
    if (name == "mic" || name == "mic.fill") {
        microphone(p, r, c, name == "mic.fill");
    } else if (name == "mic.slash") {
        microphone(p, r, c, false);
        // The stroke across, with a gap of the panel's own colour cleared beside it.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear mode erases whatever the pen covers, whatever its colour. At 20 pixels it removes
        // a band 4 wide, and the stroke of 1.6 drawn on top leaves a gap of 1.2 on either side.
        p.setPen(QPen(Qt::transparent, w * 0.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.14, 0.08), at(0.86, 0.92));
        // Without this switch back, the next line would erase as well instead of drawing the
        // stroke.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.14, 0.08), at(0.86, 0.92));
    } else if (name == "waveform") {
        waveform(p, r, c);
    } else if (name == "sparkles") {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Draws a four-pointed star whose points lie at distance s from the centre. Using the
        // centre as the control point of all four curves pulls the sides inwards.
        auto star = [&](QPointF centre, double s) {
            QPainterPath path;
            path.moveTo(centre.x(), centre.y() - s);
            path.quadTo(centre, QPointF(centre.x() + s, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() + s));
            path.quadTo(centre, QPointF(centre.x() - s, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() - s));
            p.drawPath(path);
        };
        star(at(0.42, 0.55), w * 0.36);
        star(at(0.78, 0.22), w * 0.18);
    } else if (name == "text.bubble.fill" || name == "ellipsis.bubble.fill") {
        bubbleSymbol(p, r, c, name == "ellipsis.bubble.fill");
    } else if (name == "questionmark.circle") {
        circled(p, r, c, false);
        QFont font = p.font();
        // Pixel sizes are whole numbers and the cast drops the fraction, so 22 pixels give a
        // 13-pixel question mark.
        font.setPixelSize(static_cast<int>(w * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == "checkmark.circle.fill" || name == "xmark.circle.fill") {
        circled(p, r, c, true);
        p.setPen(QPen(Qt::white, w * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (name == "checkmark.circle.fill") {
            p.drawPolyline(QPolygonF({ at(0.3, 0.52), at(0.44, 0.66), at(0.7, 0.36) }));
        } else {
            p.drawLine(at(0.34, 0.34), at(0.66, 0.66));
            p.drawLine(at(0.66, 0.34), at(0.34, 0.66));
        }
    } else if (name == "arrow.right" || name == "chevron.right") {
        p.setPen(QPen(c, w * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (name == "arrow.right")
            p.drawLine(at(0.16, 0.5), at(0.82, 0.5));
        // Arrow and chevron share this head. The arrow's shaft stops at 0.82, just short of the
        // tip at 0.84, so its round cap does not stick out in front.
        p.drawPolyline(QPolygonF({ at(0.56, 0.24), at(0.84, 0.5), at(0.56, 0.76) }));
    } else if (name == "trash") {
        p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(at(0.16, 0.24), at(0.84, 0.24));
        p.drawLine(at(0.4, 0.12), at(0.6, 0.12));
        p.drawPolygon(QPolygonF({ at(0.24, 0.24), at(0.3, 0.9), at(0.7, 0.9), at(0.76, 0.24) }));
        p.drawLine(at(0.43, 0.4), at(0.44, 0.74));
        p.drawLine(at(0.57, 0.4), at(0.56, 0.74));
    } else if (name == "wand.and.stars") {
        p.setPen(QPen(c, w * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.16, 0.86), at(0.62, 0.4));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at(0.74, 0.24), w * 0.08, w * 0.08);
        p.drawEllipse(at(0.44, 0.16), w * 0.05, w * 0.05);
        p.drawEllipse(at(0.86, 0.54), w * 0.05, w * 0.05);
    }
    p.restore();
}

QIcon TraySymbol::icon(const QString& name, int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it must be filled before drawing; transparent lets
    // the panel show around the symbol.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, name, QRectF(0, 0, size, size), color);
    // Painting ends before the icon takes the pixmap, so no painter is still active on an image
    // that is now shared.
    painter.end();
    return QIcon(pixmap);
}

SymbolView::SymbolView(QString name, QSize size, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(std::move(color))
{
    setFixedSize(size);
}

// The new look appears at the next paint event, which update() only schedules. The colour function
// is kept and called at later paints, so whatever it refers to must live until it is replaced or
// the view is gone.
void SymbolView::setSymbol(const QString& name, std::function<QColor()> color)
{
    name_ = name;
    color_ = std::move(color);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // In a widget of 30 by 20 the side is 20 and the square starts 5 from the left. Dividing by
    // 2.0 keeps half pixels when the difference is odd.
    const int side = std::min(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // An empty colour function is allowed and means the palette's text colour.
    TraySymbol::paint(painter, name_, square, color_ ? color_() : palette().color(QPalette::WindowText));
}

} // namespace sayloft
