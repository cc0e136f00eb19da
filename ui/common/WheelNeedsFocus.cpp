/*
 * Puts one shared event filter on the sliders, combo boxes and spin boxes found in a scroll area.
 * The filter redirects a wheel event from an unfocused control to the page's vertical scroll bar;
 * the page owns the filter, so both go together.
 */
#include "ui/common/WheelNeedsFocus.h"

#include <QScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace sayloft::WheelNeedsFocus {

namespace {

class Filter final : public QObject {
public:
    explicit Filter(QScrollArea* page) : QObject(page), page_(page) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (control == nullptr || control->hasFocus())
            return false;
        // The page scrolls instead; the control never sees the wheel.
        QCoreApplication::sendEvent(page_->verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea* page_;
};

} // namespace

void apply(QScrollArea* page)
{
    if (page == nullptr || page->widget() == nullptr)
        return;
    auto* filter = new Filter(page);
    const auto controls = page->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // A scroll bar is a QAbstractSlider too, and the search also finds the page's own.
        // Filtered, an unfocused one would be sent its own wheel event again and again without
        // end.
        const bool slider = qobject_cast<QAbstractSlider*>(control) != nullptr && qobject_cast<QScrollBar*>(control) == nullptr;
        if (!slider && qobject_cast<QComboBox*>(control) == nullptr && qobject_cast<QAbstractSpinBox*>(control) == nullptr)
            continue;
        // Strong focus: a click or Tab gives the focus, the wheel never does.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

} // namespace sayloft::WheelNeedsFocus
