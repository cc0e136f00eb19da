/*
 * Replaces Qt's display of widget tooltips with one that wraps long plain text. An event filter on
 * the application sees the tooltip events of its widgets, wraps the text just before showing it
 * and leaves the widget's own toolTip() untouched. It also remembers the last widget shown, so a
 * text that changes under the pointer can be refreshed.
 */
#include "ui/common/ReadableToolTips.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace sayloft::ReadableToolTips {

namespace {

QString wrappedLine(const QString& line)
{
    if (line.size() <= lineLength)
        return line;
    QStringList out;
    QString current;
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the joining space. With a limit of 10, "aaaa bbbb cccc" breaks after "aaaa
        // bbbb" (9), since adding the third word would make 14. A word longer than the limit is
        // not split and gets a line of its own.
        if (!current.isEmpty() && current.size() + 1 + word.size() > lineLength) {
            out.append(current);
            current.clear();
        }
        if (!current.isEmpty())
            current.append(QLatin1Char(' '));
        current.append(word);
    }
    out.append(current);
    return out.join(QLatin1Char('\n'));
}

class Filter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip && event->type() != QEvent::ToolTipChange)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        // The change is only observed: returning false lets the widget still receive the event.
        if (event->type() == QEvent::ToolTipChange) {
            // Qt keeps showing the old text until the pointer moves on: show the new one.
            if (widget == shownFor_ && QToolTip::isVisible() && widget->underMouse()) {
                if (widget->toolTip().isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(QCursor::pos(), wrapped(widget->toolTip()), widget, QRect(), widget->toolTipDuration());
            }
            return false;
        }
        if (widget->toolTip().isEmpty())
            return false; // Qt passes the event on to the parent, which may have one
        shownFor_ = widget;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), wrapped(widget->toolTip()), widget, QRect(), widget->toolTipDuration());
        // Consumes the event; otherwise the widget would go on to show its unwrapped text.
        return true;
    }

private:
    // Becomes null when the widget is destroyed, so a new widget at the same address is not
    // mistaken for the old one.
    QPointer<QWidget> shownFor_;
};

} // namespace

QString wrapped(const QString& text)
{
    // Rich text is returned as it is, because line breaks inserted here could fall inside its
    // markup.
    if (Qt::mightBeRichText(text))
        return text;
    // Existing line breaks are kept: each line is wrapped separately, and empty lines stay empty.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = wrappedLine(line);
    return lines.join(QLatin1Char('\n'));
}

void install(QApplication& app)
{
    static const QString name = QStringLiteral("sayloft-readable-tooltips");
    // A second filter would handle the same events again, so the named child of the application
    // marks that one is installed. The application owns it.
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* filter = new Filter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

} // namespace sayloft::ReadableToolTips
