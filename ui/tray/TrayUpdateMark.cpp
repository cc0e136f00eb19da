#include "ui/tray/TrayUpdateMark.h"

#include "ui/common/TraySymbol.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>

namespace sayloft::TrayUpdateMark {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

Ring ring(int frame)
{
    const double t = std::clamp(static_cast<double>(frame) / (ringFrames - 1), 0.0, 1.0);
    const double eased = 1.0 - (1.0 - t) * (1.0 - t);
    return { 0.72 + (1.45 - 0.72) * eased, 0.9 * (1.0 - eased) };
}

QIcon icon(const QString& symbol, int size, const QColor& symbolColor, const QColor& amber, std::optional<int> ringFrame)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Laid out in points of a 22-point tray slot: a 20-point halo, a 6-point dot.
    const double unit = size / 22.0;
    const QPointF centre(size / 2.0, size / 2.0);
    const double haloRadius = 10 * unit;

    // The halo with its glow: the fill at 22 %, fading out over 3 points past its edge.
    const double glowRadius = haloRadius + 3 * unit;
    QRadialGradient halo(centre, glowRadius);
    const double edge = haloRadius / glowRadius;
    halo.setColorAt(0, withAlpha(amber, 0.22));
    halo.setColorAt(edge, withAlpha(amber, 0.22));
    halo.setColorAt(std::min(1.0, edge + 0.04), withAlpha(amber, 0.16));
    halo.setColorAt(1, withAlpha(amber, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, glowRadius, glowRadius);

    if (ringFrame) {
        const Ring r = ring(*ringFrame);
        if (r.opacity > 0) {
            QPen pen(withAlpha(amber, 0.82 * r.opacity), 1.5 * unit, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, haloRadius * r.scale, haloRadius * r.scale);
        }
    }

    TraySymbol::paint(p, symbol, QRectF(0, 0, size, size), symbolColor);

    // The dot at the top right, with a faint dark edge so it reads on a light panel too.
    const QRectF dot(size - 6 * unit, 0, 6 * unit, 6 * unit);
    p.setBrush(amber);
    p.setPen(QPen(QColor(0, 0, 0, 71), 0.5 * unit));
    p.drawEllipse(dot.adjusted(0.25 * unit, 0.25 * unit, -0.25 * unit, -0.25 * unit));
    p.end();
    return QIcon(pixmap);
}

} // namespace sayloft::TrayUpdateMark
