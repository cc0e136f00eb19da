#include "ui/tray/TrayWindow.h"

#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/TrayPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace sayloft {

namespace {
// How long after closing on a click over the icon that click's activation may still arrive.
constexpr qint64 closingClickMs = 500;
} // namespace

TrayWindow::TrayWindow(TrayWindowContentModel& model, CorrectionsDictionary& dictionary)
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
    content_ = new TrayWindowContent(model_, dictionary, this);
    layout->addWidget(content_);
    // A dictation begun while this window is open would paste into it: it steps aside, so the
    // window manager gives the focus back to the window the user was in before the paste.
    connect(&model_, &TrayWindowContentModel::statusChanged, this, [this] {
        if (isVisible() && model_.status().is(DictationStatus::Kind::recording))
            dismiss();
    });
    connect(content_, &TrayWindowContent::resized, this, [this] {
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
    if (!isVisible()) {
        content_->reset();
        settleLayouts();
        corrections_ = 0;
    }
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
    // The focus went away on this very click, before its activation arrived: it closed the window.
    const bool closedByThisClick = closedOnIconClick_.isValid() && closedOnIconClick_.elapsed() < closingClickMs;
    closedOnIconClick_.invalidate();
    if (closedByThisClick)
        return;
    if (isVisible()) {
        dismiss();
        return;
    }
    present(icon);
}

void TrayWindow::dismiss()
{
    // Hiding the active window deactivates it on the way: that is not a click elsewhere.
    closing_ = true;
    hide();
    closing_ = false;
}

void TrayWindow::settleLayouts()
{
    // Qt brings the layouts of a hidden window up to date only once it is shown, from the top
    // down: a row shown or hidden while the window was closed (the Format caption, the setup
    // card) would change its height only after it is mapped, by a resize the window manager may
    // take together with a position it has not settled yet. Every layout is recomputed here,
    // innermost first, so the window is mapped at the size it keeps.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        if (QLayout* inner = (*it)->layout(); inner != nullptr && !(*it)->isHidden()) {
            inner->invalidate();
            inner->activate();
        }
    }
    layout()->invalidate();
    layout()->activate();
}

QPoint TrayWindow::placement() const
{
    QScreen* screen = anchor_.isValid() ? QGuiApplication::screenAt(anchor_.center()) : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return pos();
    return TrayPlacement::topLeft(sizeHint(), anchor_, screen->availableGeometry());
}

void TrayWindow::place()
{
    move(placement());
}

void TrayWindow::keepPlaced()
{
    // A resize once mapped is sent with the position Qt last heard of, which while the window
    // manager takes the window in may be its frame's first corner (0,0): put the window back
    // where it belongs. A few times an opening at most, so a window manager that insists on
    // another place is not fought.
    if (!isVisible() || pos() == placement() || corrections_ >= maxCorrections)
        return;
    ++corrections_;
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible())
            place();
    }, Qt::QueuedConnection);
}

void TrayWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    keepPlaced();
}

void TrayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepPlaced();
}

void TrayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every press anywhere in the window passes its native window first.
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
    model_.shown();
}

bool TrayWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A window manager that refused the activation asked for when the window opened (it came
    // without a user's click, as a second launch's, or while another window held the focus)
    // does not focus a frameless tool window on a click either: a click in it asks again, now
    // with that click's time, so what the user types next goes to the field they chose.
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && isVisible() && !isActiveWindow())
        activateWindow();
    return QWidget::eventFilter(watched, event);
}

void TrayWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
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
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !closing_ && QApplication::activePopupWidget() == nullptr) {
        // Only a click on the icon itself is one whose activation must not open the window
        // again; any other way of leaving the window leaves the next click free to open it.
        if (anchor_.isValid() && anchor_.contains(QCursor::pos()))
            closedOnIconClick_.start();
        dismiss();
    }
    return QWidget::event(event);
}

void TrayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace sayloft
