#include "ui/TrayWindow.h"

#include "ui/MenuContent.h"
#include "ui/MenuContentModel.h"
#include "ui/TrayPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace sayloft {

namespace {
// A click on the icon this soon after the popup closed is the click that closed it.
constexpr qint64 closingClickMs = 250;
} // namespace

TrayWindow::TrayWindow(MenuContentModel& model, CorrectionsDictionary& dictionary)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), model_(model)
{
    setWindowTitle(QStringLiteral("Sayloft"));
    setAccessibleName(QStringLiteral("Sayloft"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_ = new MenuContent(model_, dictionary, this);
    layout->addWidget(content_);
    connect(content_, &MenuContent::resized, this, [this] {
        if (isVisible()) {
            adjustSize();
            place();
        }
    });
}

TrayWindow::~TrayWindow() = default;

void TrayWindow::present(const QRect& icon)
{
    anchor_ = icon;
    if (!isVisible())
        content_->reset();
    adjustSize();
    place();
    awaitingPaint_ = true;
    show();
    raise();
    activateWindow();
    // A window manager may place a new window itself: put it back next to the icon once mapped.
    // Asking for the focus again once mapped: some window managers ignore a request made before.
    QMetaObject::invokeMethod(this, [this] {
        place();
        activateWindow();
        content_->focusStart();
    }, Qt::QueuedConnection);
}

void TrayWindow::toggle(const QRect& icon)
{
    if (isVisible()) {
        hide();
        return;
    }
    if (sinceHidden_.isValid() && sinceHidden_.elapsed() < closingClickMs)
        return;
    present(icon);
}

void TrayWindow::place()
{
    QScreen* screen = anchor_.isValid() ? QGuiApplication::screenAt(anchor_.center()) : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    move(TrayPlacement::topLeft(sizeHint(), anchor_, screen->availableGeometry()));
}

void TrayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_.shown();
}

void TrayWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    sinceHidden_.start();
    model_.hidden();
}

void TrayWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A thin edge, as the popup has no frame of its own.
    QPainter p(this);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.2f);
    p.setPen(edge);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (awaitingPaint_) {
        awaitingPaint_ = false;
        emit painted();
    }
}

bool TrayWindow::event(QEvent* event)
{
    // A click elsewhere takes the focus away: close, as a menu would. A context menu opened
    // from a row takes it only for a moment and keeps the window open.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && QApplication::activePopupWidget() == nullptr)
        hide();
    return QWidget::event(event);
}

void TrayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace sayloft
