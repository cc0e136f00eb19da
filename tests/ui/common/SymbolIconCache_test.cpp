// The tray's icons are drawn once per symbol, size and colour: a status change back to a symbol
// hands out the very image drawn before, so Qt's cache of its scaled copies is hit, not grown.
#include "ui/common/SymbolIconCache.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(SymbolIconCacheTest, SameSymbolSizeAndColourGiveTheSameImage)
{
    SymbolIconCache icons;
    const QColor black(Qt::black);
    const QIcon ready = icons.icon(QStringLiteral("text.bubble.fill"), 64, black);
    const QIcon listening = icons.icon(QStringLiteral("waveform"), 64, black);
    // A dictation: ready → listening → ready, many times over.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(icons.icon(QStringLiteral("waveform"), 64, black).cacheKey(), listening.cacheKey());
        EXPECT_EQ(icons.icon(QStringLiteral("text.bubble.fill"), 64, black).cacheKey(), ready.cacheKey());
    }
    // The host's scaled copy of the same image is the same copy.
    EXPECT_EQ(ready.pixmap(16).cacheKey(), icons.icon(QStringLiteral("text.bubble.fill"), 64, black).pixmap(16).cacheKey());

    EXPECT_NE(listening.cacheKey(), ready.cacheKey());
    EXPECT_NE(icons.icon(QStringLiteral("waveform"), 64, Qt::white).cacheKey(), listening.cacheKey()) << "another colour is drawn anew";
    EXPECT_NE(icons.icon(QStringLiteral("waveform"), 32, black).cacheKey(), listening.cacheKey()) << "another size is drawn anew";
    const QImage white = icons.icon(QStringLiteral("waveform"), 64, Qt::white).pixmap(64).toImage();
    const QImage dark = listening.pixmap(64).toImage();
    EXPECT_NE(white, dark);
}

} // namespace
} // namespace sayloft
