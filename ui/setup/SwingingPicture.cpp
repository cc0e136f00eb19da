/*
 * Turns elapsed time into a swing value and repaints about 30 times a second while shown. The
 * first show creates the timer and fixes the start time; hiding only stops the timer, so a later
 * show joins the wave where the clock has brought it.
 */
#include "ui/setup/SwingingPicture.h"

#include "platform/base/Clock.h"

#include <QTimer>

#include <cmath>
#include <numbers>

namespace sayloft {

SwingingPicture::SwingingPicture(bool animate, double halfPeriod, QWidget* parent)
    : QWidget(parent), animate_(animate), halfPeriod_(halfPeriod)
{
}

void SwingingPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!animate_)
        return;
    if (timer_) {
        timer_->start();
        return;
    }
    startedAt_ = clock().uptime();
    timer_ = new QTimer(this);
    timer_->setInterval(33);
    connect(timer_, &QTimer::timeout, this, [this] {
        // With a half period of 0.85, 1.275 s after the start gives phase 1.5, so `t` is 0.5 on
        // the way back and the swing is 0.5.
        const double phase = std::fmod(clock().uptime() - startedAt_, 2 * halfPeriod_) / halfPeriod_; // 0…2
        const double t = phase <= 1 ? phase : 2 - phase; // reverses on each repeat
        swing_ = 0.5 - 0.5 * std::cos(t * std::numbers::pi);
        update();
    });
    timer_->start();
}

void SwingingPicture::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (timer_)
        timer_->stop();
}

} // namespace sayloft
