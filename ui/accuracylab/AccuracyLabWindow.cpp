/*
 * Builds a top-level window with one view filling it edge to edge; the view is a child, so Qt
 * deletes it with the window.
 */
#include "ui/accuracylab/AccuracyLabWindow.h"

#include "ui/accuracylab/AccuracyLabView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace sayloft {

AccuracyLabWindow::AccuracyLabWindow(AccuracyLabModel& model)
{
    setObjectName(QStringLiteral("accuracyLabWindow"));
    setWindowTitle(QStringLiteral("Accuracy Lab"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new AccuracyLabView(model, this);
    layout->addWidget(view_);
    setMinimumSize(640, 660);
    resize(700, 760);
}

void AccuracyLabWindow::closeEvent(QCloseEvent* event)
{
    // Accepting lets Qt hide the window after this handler returns, so slots connected to
    // closing() run directly while it is still visible.
    event->accept();
    emit closing();
}

} // namespace sayloft
