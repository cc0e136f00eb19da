/*
 * Centres a window on the pointer's screen by computing the top-left corner of its frame and
 * moving it there.
 */
#include "ui/common/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace sayloft::WindowPlacement {

QPoint centred(QSize frame, QRect available)
{
    // With 1920 of room, a length of 800 starts 560 in; a length of 2000 would give -40, which is
    // held at 0.
    auto place = [](int start, int room, int length) { return start + std::max(0, (room - length) / 2); };
    return { place(available.left(), available.width(), frame.width()), place(available.top(), available.height(), frame.height()) };
}

QScreen* screenWithPointer()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void centreOnPointerScreen(QWidget* window)
{
    const QScreen* screen = screenWithPointer();
    if (window == nullptr || screen == nullptr)
        return;
    // Framed before (shown once): the real frame; otherwise the window plus a title bar.
    const QRect frame = window->frameGeometry();
    // Equal sizes mean no frame yet: a window 600 high is then centred as if it were 632.
    const QSize size = frame.size() != window->size() ? frame.size() : window->size() + QSize(0, titleBarAllowance);
    window->move(centred(size, screen->availableGeometry()));
}

} // namespace sayloft::WindowPlacement
