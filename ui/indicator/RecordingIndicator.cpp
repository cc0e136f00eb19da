#include "ui/indicator/RecordingIndicator.h"

#include "pipeline/DictationController.h"
#include "platform/base/Clock.h"
#include "ui/common/DesktopHints.h"
#include "ui/indicator/RecordingIndicatorContent.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace sayloft {

const QSize RecordingIndicator::initialSize { 168, 44 };

RecordingIndicator::RecordingIndicator() : desktop_(std::make_unique<DesktopHints>()), self_(std::make_shared<RecordingIndicator*>(this)) {}

RecordingIndicator::~RecordingIndicator()
{
    if (follow_)
        follow_->cancel();
}

void RecordingIndicator::update(const DictationStatus& status, bool microphoneReady)
{
    if (const auto phase = hudPhase(status, microphoneReady))
        show(*phase);
    else
        hide();
}

void RecordingIndicator::observe(DictationController& controller)
{
    // Queued on the controller, so a call never outlives it; the indicator is held weakly.
    std::weak_ptr<RecordingIndicator*> weak = self_;
    auto refresh = [weak, &controller] {
        if (const auto self = weak.lock())
            (*self)->update(controller.status(), controller.microphoneReadiness().isReady);
    };
    QObject::connect(&controller, &DictationController::statusChanged, &controller, refresh, Qt::QueuedConnection);
    QObject::connect(
        &controller, &DictationController::microphoneReadinessChanged, &controller, refresh, Qt::QueuedConnection);
}

void RecordingIndicator::hide()
{
    if (follow_) {
        follow_->cancel();
        follow_.reset();
    }
    if (panel_)
        panel_->hide();
}

void RecordingIndicator::show(const RecordingIndicatorPhase& phase)
{
    // The phase first, so a newly shown pill never shows the previous dictation's text.
    model_.setPhase(phase);
    if (!panel_)
        createPanel();
    content_->setReduceMotion(desktop_->reduceMotion());
    fitSize();
    position();
    panel_->show();
    panel_->raise();
    if (!follow_)
        scheduleFollow();
}

void RecordingIndicator::createPanel()
{
    // A tool window the window manager never manages (so it is never given the focus), that
    // refuses the focus and the mouse, stays above others and is typed a notification.
    panel_ = std::make_unique<QWidget>(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    panel_->setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_->setAttribute(Qt::WA_QuitOnClose, false);
    panel_->setFocusPolicy(Qt::NoFocus);
    panel_->setWindowTitle(QStringLiteral("Sayloft"));
    // See-through only where a compositor blends it; otherwise an opaque pill on a mask.
    opaque_ = !desktop_->compositing();
    if (!opaque_) {
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        panel_->setAttribute(Qt::WA_NoSystemBackground);
    }
    panel_->resize(initialSize);
    content_ = new RecordingIndicatorContent(model_, panel_.get());
    content_->setOpaque(opaque_);
    content_->setGeometry(0, 0, initialSize.width(), initialSize.height());
    panel_->setAccessibleName(content_->text());
}

QSize RecordingIndicator::fittedSize(QSize fitting)
{
    return { std::max(fitting.width() + 4, 120), std::max(fitting.height() + 2, 36) };
}

void RecordingIndicator::fitSize()
{
    if (!panel_ || !content_)
        return;
    const QSize size = fittedSize(content_->sizeHint());
    content_->resize(size);
    panel_->resize(size);
    // The shape extension cuts the opaque window to the capsule (X11 is the only window
    // system that draws this window without a compositor).
    if (opaque_ && QGuiApplication::platformName() == QLatin1String("xcb"))
        panel_->setMask(QRegion(content_->pillPath().toFillPolygon().toPolygon()));
}

std::optional<QPoint> RecordingIndicator::topCentre(
    const std::vector<ScreenArea>& screens, std::optional<ScreenArea> primary, QPoint pointer, QSize window)
{
    std::optional<ScreenArea> chosen;
    for (const auto& screen : screens) {
        if (screen.geometry.contains(pointer)) {
            chosen = screen;
            break;
        }
    }
    if (!chosen)
        chosen = primary;
    if (!chosen)
        return std::nullopt;
    const QRect& area = chosen->available;
    // Integer centre of the area, without QRect::center's rounding towards the top left.
    const int x = area.left() + (area.width() - window.width()) / 2;
    return QPoint(x, area.top() + topMargin);
}

void RecordingIndicator::position()
{
    if (!panel_)
        return;
    // Read afresh each time: a screen unplugged while shown is simply no longer in the list.
    std::vector<ScreenArea> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back({ screen->geometry(), screen->availableGeometry() });
    std::optional<ScreenArea> primary;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        primary = ScreenArea { screen->geometry(), screen->availableGeometry() };
    if (const auto origin = topCentre(screens, primary, QCursor::pos(), panel_->size()); origin && *origin != panel_->pos())
        panel_->move(*origin);
}

void RecordingIndicator::scheduleFollow()
{
    std::weak_ptr<RecordingIndicator*> weak = self_;
    follow_ = clock().schedule(followSeconds, [weak] {
        const auto self = weak.lock();
        if (!self || !(*self)->follow_)
            return;
        (*self)->position();
        (*self)->scheduleFollow();
    });
}

} // namespace sayloft
