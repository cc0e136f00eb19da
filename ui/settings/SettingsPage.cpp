/*
 * Puts a frameless scroll area over the whole tab and returns it with the column that callers
 * fill.
 */
#include "ui/settings/SettingsPage.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace sayloft::SettingsPage {

Page scrolling(QWidget* tab, QMargins margins, int spacing, Qt::ScrollBarPolicy vertical)
{
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the view, so word-wrapped labels wrap again when the
    // window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(vertical);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return { scroll, column };
}

} // namespace sayloft::SettingsPage
