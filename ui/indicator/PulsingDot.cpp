/*
 * Paints a dot whose size and opacity follow one progress value between 0 and 1. An animation
 * drives that value for one half swing at a time, and its finished signal reverses the direction
 * and starts the next. Showing and hiding the widget start and stop the animation, while pulsing_
 * remembers whether it should run at all.
 */
#include "ui/indicator/PulsingDot.h"

#include <QPainter>

namespace sayloft {

PulsingDot::PulsingDot(QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    swing_.setStartValue(0.0);
    swing_.setEndValue(1.0);
    swing_.setDuration(halfSwingMs);
    swing_.setEasingCurve(QEasingCurve::InOutSine);
    connect(&swing_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    // Each half swing ends by turning round: forever, and always from where it stands.
    connect(&swing_, &QVariantAnimation::finished, this, [this] {
        if (!pulsing_ || !isVisible())
            return;
        swing_.setDirection(swing_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                : QAbstractAnimation::Forward);
        swing_.start();
    });
}

void PulsingDot::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void PulsingDot::setPulsing(bool pulsing)
{
    if (pulsing == pulsing_)
        return;
    pulsing_ = pulsing;
    if (pulsing_) {
        // A hidden dot only records the wish; showEvent starts the swing later.
        if (isVisible())
            startSwing();
    } else {
        swing_.stop();
        progress_ = 1.0;
    }
    update();
}

// The direction is reset because a swing stopped on its way down would otherwise restart from the
// full state.
void PulsingDot::startSwing()
{
    // From the small, dim state up to the full one, as when the dot first appears.
    swing_.stop();
    progress_ = 0.0;
    swing_.setDirection(QAbstractAnimation::Forward);
    swing_.start();
}

void PulsingDot::showEvent(QShowEvent*)
{
    if (pulsing_ && !animating())
        startSwing();
}

void PulsingDot::hideEvent(QHideEvent*)
{
    swing_.stop();
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    // Halfway, at progress 0.5, the scale is 0.8 and the opacity 0.775, so the dot is 10.4 wide;
    // at 0 it is 7.8 wide.
    const double scale = pulsing_ ? 0.6 + 0.4 * progress_ : 1.0;
    const double opacity = pulsing_ ? 0.55 + 0.45 * progress_ : 1.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.setOpacity(opacity);
    const double d = diameter * scale;
    const QPointF centre(width() / 2.0, height() / 2.0);
    painter.drawEllipse(centre, d / 2, d / 2);
}

} // namespace sayloft
