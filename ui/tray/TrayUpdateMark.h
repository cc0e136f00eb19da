#pragma once
// The tray icon's marks of a downloaded update: a soft amber halo behind the symbol and an amber
// dot at its top right while the update is ready, and one ring that grows from the halo and
// fades when an update has just become ready. The ring is a short run of fixed frames, so each
// frame is drawn once per symbol and colour like every other look of the icon. Pure drawing;
// main thread only (pixmaps).
#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace sayloft::TrayUpdateMark {

// The ring's run: frame 0 starts it, the last frame has faded out.
inline constexpr int ringFrames = 10;
inline constexpr double ringSeconds = 0.9;

struct Ring {
    double scale;   // of the halo's diameter: 0.72 at the start, 1.45 at the end
    double opacity; // 0.9 at the start, 0 at the end
};
// The ring at `frame` (0 … ringFrames - 1), eased out: quick at first, slow at the end.
Ring ring(int frame);

// The symbol over the halo (and the ring at `ringFrame`), the dot on top; `size` pixels square.
QIcon icon(const QString& symbol, int size, const QColor& symbolColor, const QColor& amber, std::optional<int> ringFrame);

} // namespace sayloft::TrayUpdateMark
