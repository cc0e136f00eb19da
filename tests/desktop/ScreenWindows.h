#pragma once
// Where windows of any process are on the screen, as `xwininfo -root -tree` lists them: the
// window manager's frames, their clients and the icons the tray took in. Test thread; blocks
// for xwininfo and xprop, at most 5 s a call.
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace sayloft::desktoptest {

// The first window whose xwininfo line contains `pattern` (its quoted name, then its WM_CLASS
// in parentheses) and that is `minSide` to `maxSide` pixels wide and at most `maxSide` high.
inline std::optional<QRect> findOnScreen(const QString& pattern, int minSide, int maxSide)
{
    QProcess p;
    p.start("xwininfo", { "-root", "-tree" });
    if (!p.waitForFinished(5000))
        return std::nullopt;
    const QRegularExpression geometry(QStringLiteral(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (!line.contains(pattern))
            continue;
        const auto m = geometry.match(line);
        if (!m.hasMatch())
            continue;
        const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        if (r.width() >= minSide && r.width() <= maxSide && r.height() <= maxSide)
            return r;
    }
    return std::nullopt;
}

// Where the window with X id `id` is now, in root coordinates, and its size.
inline std::optional<QRect> placeOf(const QString& id)
{
    QProcess info;
    info.start("xwininfo", { "-id", id });
    if (!info.waitForFinished(5000))
        return std::nullopt;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto field = [&](const QString& name) -> std::optional<int> {
        const auto m = QRegularExpression(QStringLiteral(R"(%1:\s+(-?\d+))").arg(QRegularExpression::escape(name))).match(text);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = field(QStringLiteral("Absolute upper-left X"));
    const auto y = field(QStringLiteral("Absolute upper-left Y"));
    const auto w = field(QStringLiteral("Width"));
    const auto h = field(QStringLiteral("Height"));
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

// Like findOnScreen, but only a window that is mapped and viewable now (xwininfo lists hidden
// windows too), with its frame's extents as the window manager set them (_NET_FRAME_EXTENTS):
// `frame` is the whole window, title bar included.
struct ShownWindow {
    QRect client;
    QRect frame;
    QString id; // the client window's X id, "0x…"
};
inline std::optional<ShownWindow> shownOnScreen(const QString& pattern, int minSide, int maxSide)
{
    QProcess tree;
    tree.start("xwininfo", { "-root", "-tree" });
    if (!tree.waitForFinished(5000))
        return std::nullopt;
    const QRegularExpression geometry(QStringLiteral(R"(^\s*(0x[0-9a-f]+).*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        if (!line.contains(pattern))
            continue;
        const auto m = geometry.match(line);
        if (!m.hasMatch())
            continue;
        const QRect r(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (r.width() < minSide || r.width() > maxSide || r.height() > maxSide)
            continue;
        QProcess info;
        info.start("xwininfo", { "-id", m.captured(1) });
        if (!info.waitForFinished(5000) || !info.readAllStandardOutput().contains("IsViewable"))
            continue;
        // The tree was read before the window was known to be viewable: a window being taken in
        // by the window manager sits at its new frame's first corner (0,0) until the frame is
        // placed, and only then is it mapped. Its place is read again now that it is shown.
        const auto now = placeOf(m.captured(1));
        if (!now)
            continue;
        ShownWindow shown { *now, *now, m.captured(1) };
        QProcess extents;
        extents.start("xprop", { "-id", m.captured(1), "_NET_FRAME_EXTENTS" });
        if (extents.waitForFinished(5000)) {
            // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
            const QStringList parts = QString::fromUtf8(extents.readAllStandardOutput()).section('=', 1).split(',');
            if (parts.size() == 4)
                shown.frame = r.adjusted(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
                    parts[3].trimmed().toInt());
        }
        return shown;
    }
    return std::nullopt;
}

// Whether a window opened at `corner` is on screen now: a context menu opens with its corner
// where the click was, and takes the keys only once it is shown.
inline bool shownAt(QPoint corner)
{
    return shownOnScreen(QStringLiteral("  +%1+%2").arg(corner.x()).arg(corner.y()), 1, 4000).has_value();
}

// The states a window carries (_NET_WM_STATE, as xprop prints it): "_NET_WM_STATE_SKIP_TASKBAR", …
inline QString windowStates(const QString& id)
{
    QProcess state;
    state.start("xprop", { "-id", id, "_NET_WM_STATE" });
    return state.waitForFinished(5000) ? QString::fromUtf8(state.readAllStandardOutput()) : QString();
}

} // namespace sayloft::desktoptest
