#include "app/TaskbarPresence.h"

#include "platform/x11/X11TaskbarEntry.h"
#include "services/common/WindowPresence.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace sayloft {

namespace {

// An ordinary top-level window: tool windows (the tray window, the indicator), pop-ups and
// dialogs have no taskbar entry of their own anyway.
bool ordinaryWindow(const QWidget* widget)
{
    return widget->isWindow() && widget->windowType() == Qt::Window;
}

} // namespace

TaskbarPresence::TaskbarPresence() : x11_(QGuiApplication::platformName() == QLatin1String("xcb") ? X11TaskbarEntry::open() : nullptr)
{
    if (!x11_)
        return;
    qApp->installEventFilter(this);
    setActivationPolicyHandler([this](ActivationPolicy) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (ordinaryWindow(window) && window->isVisible())
                apply(window, true);
        }
    });
}

TaskbarPresence::~TaskbarPresence()
{
    if (x11_)
        setActivationPolicyHandler({});
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event)
{
    // Sent before the window is mapped: the hint is in place when the window manager sees it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (ordinaryWindow(widget))
            apply(widget, false);
    }
    return QObject::eventFilter(watched, event);
}

void TaskbarPresence::apply(QWidget* window, bool mapped)
{
    const bool registered = window->property(WindowPresence::keyProperty).isValid();
    const bool skipped = !registered && activationPolicy() == ActivationPolicy::accessory;
    x11_->setSkipped(window->winId(), mapped, skipped);
}

} // namespace sayloft
