#pragma once
// Where windows of any process are on the screen, as `xwininfo -root -tree` lists them: the
// window manager's frames, their clients and the icons the tray took in. Test thread; blocks
// for xwininfo, at most 5 s.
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

} // namespace sayloft::desktoptest
