/*
 * Checks where the desktop's wish for less motion is read from: the binary XSETTINGS data and the
 * GTK settings file. A small builder writes XSETTINGS blobs byte by byte, so tests can choose the
 * byte order and then damage chosen fields. Both parsers must tell a setting that is off from one
 * that is absent or unreadable, which gives nullopt. The last test follows the file's value
 * through DesktopHints to the recording indicator's dot.
 */
#include "ui/common/DesktopHints.h"

#include "support/TempHome.h"
#include "ui/indicator/RecordingIndicatorContent.h"
#include "ui/indicator/PulsingDot.h"
#include "ui/indicator/RecordingIndicator.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sayloft {
namespace {

// Builds an XSETTINGS blob in either byte order.
class XSettingsBlob {
public:
    // The byte order is fixed here because each setting is encoded as it is added, not in build().
    explicit XSettingsBlob(bool msbFirst) : msb_(msbFirst) {}

    XSettingsBlob& integer(const std::string& name, int32_t value)
    {
        header(0, name);
        put32(static_cast<uint32_t>(value));
        ++count_;
        return *this;
    }
    // The length written is the real one, without the padding that follows the value.
    XSettingsBlob& string(const std::string& name, const std::string& value)
    {
        header(1, name);
        put32(static_cast<uint32_t>(value.size()));
        bytes(value);
        ++count_;
        return *this;
    }
    XSettingsBlob& color(const std::string& name)
    {
        header(2, name);
        // Eight bytes in all, for four 16-bit colour channels.
        put32(0);
        put32(0);
        ++count_;
        return *this;
    }
    // Puts a 12-byte header before the settings: the byte order mark with three unused bytes, the
    // serial and the count. A claimed count replaces the true one, so a blob can promise more than
    // it holds.
    std::vector<unsigned char> build(std::optional<uint32_t> claimedCount = std::nullopt) const
    {
        std::vector<unsigned char> out { static_cast<unsigned char>(msb_ ? 1 : 0), 0, 0, 0 };
        append32(out, 7); // serial
        append32(out, claimedCount.value_or(count_));
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    void header(unsigned char type, const std::string& name)
    {
        body_.push_back(type);
        body_.push_back(0);
        const auto n = static_cast<uint16_t>(name.size());
        if (msb_) {
            body_.push_back(static_cast<unsigned char>(n >> 8));
            body_.push_back(static_cast<unsigned char>(n & 0xff));
        } else {
            body_.push_back(static_cast<unsigned char>(n & 0xff));
            body_.push_back(static_cast<unsigned char>(n >> 8));
        }
        bytes(name);
        put32(1); // last-change serial
    }
    void bytes(const std::string& s)
    {
        body_.insert(body_.end(), s.begin(), s.end());
        // Padding is measured within the body alone, which works because the header before it is
        // 12 bytes, itself a multiple of 4. A 13-byte name takes up 16.
        while (body_.size() % 4 != 0)
            body_.push_back(0);
    }
    void put32(uint32_t v) { append32(body_, v); }
    void append32(std::vector<unsigned char>& out, uint32_t v) const
    {
        // For 1200 (0x4B0) this writes 00 00 04 B0 with the high byte first, and B0 04 00 00
        // otherwise.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (msb_ ? 8 * (3 - i) : 8 * i)));
    }

    bool msb_;
    uint32_t count_ = 0;
    std::vector<unsigned char> body_;
};

constexpr const char* animations = "Gtk/EnableAnimations";

TEST(DesktopHintsTest, ReadsTheAnimationsSettingInEitherByteOrderPastOtherSettings)
{
    for (bool msb : { false, true }) {
        // The wanted setting comes last, behind a string and a colour, so a reader that skips
        // either by the wrong length misses it.
        const auto blob = XSettingsBlob(msb)
                              .string("Net/ThemeName", "Adwaita-dark")
                              .color("Gtk/Color")
                              .integer("Gtk/CursorBlinkTime", 1200)
                              .integer(animations, 0)
                              .build();
        EXPECT_EQ(DesktopHints::xsettingsInteger(blob, animations), 0) << msb;
        EXPECT_EQ(DesktopHints::xsettingsInteger(blob, "Gtk/CursorBlinkTime"), 1200) << msb;
        EXPECT_EQ(DesktopHints::xsettingsInteger(blob, "Net/ThemeName"), std::nullopt) << msb; // a string
        EXPECT_EQ(DesktopHints::xsettingsInteger(blob, "Gtk/Missing"), std::nullopt) << msb;
    }
}

TEST(DesktopHintsTest, MalformedBlobsGiveNothing)
{
    // The animations value fills the last four bytes, so even a cut of a single byte makes it
    // incomplete.
    const auto good = XSettingsBlob(false).string("Net/ThemeName", "Adwaita").integer(animations, 1).build();
    ASSERT_EQ(DesktopHints::xsettingsInteger(good, animations), 1);

    // Every truncation stops short of the value without reading past the end.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(DesktopHints::xsettingsInteger(cut, animations), std::nullopt) << size;
    }
    // More settings claimed than present.
    const auto overclaimed = XSettingsBlob(false).string("Net/ThemeName", "Adwaita").build(1000000);
    EXPECT_EQ(DesktopHints::xsettingsInteger(overclaimed, animations), std::nullopt);
    // A string whose length runs past the end.
    auto longString = XSettingsBlob(false).string("Net/ThemeName", "Adwaita").integer(animations, 0).build();
    // The string's length field starts after the header (12), type and name length (4), padded
    // name (16) and serial (4). Setting its lowest and highest bytes turns 7 into 0xff0000ff,
    // which is also negative if read as signed.
    longString[12 + 4 + 16 + 4] = 0xff;
    longString[12 + 4 + 16 + 4 + 3] = 0xff;
    EXPECT_EQ(DesktopHints::xsettingsInteger(longString, animations), std::nullopt);
    // An unknown setting type.
    auto unknown = XSettingsBlob(false).integer("Gtk/Other", 3).integer(animations, 0).build();
    // Byte 12 is the type of the first setting. With an unknown type its size is unknown too, so
    // the valid setting behind it cannot be located.
    unknown[12] = 9;
    EXPECT_EQ(DesktopHints::xsettingsInteger(unknown, animations), std::nullopt);
}

TEST(DesktopHintsTest, GtkSettingsFileSaysWhetherAnimationsAreOn)
{
    struct Case {
        const char* ini;
        std::optional<bool> expected;
    };
    // Spaces around key and value, letter case and a carriage return make no difference, and 0
    // means false. A key outside the Settings section or an unrecognised value counts as no
    // answer, not as off.
    const Case cases[] = {
        { "[Settings]\ngtk-enable-animations=false\n", false },
        { "[Settings]\ngtk-theme-name = Adwaita\n  gtk-enable-animations = 0  \n", false },
        { "[Settings]\ngtk-enable-animations=true\n", true },
        { "[Settings]\ngtk-enable-animations=FALSE\r\n", false },
        { "[Settings]\ngtk-theme-name=Adwaita\n", std::nullopt },
        { "[Other]\ngtk-enable-animations=false\n", std::nullopt },
        { "gtk-enable-animations=false\n", std::nullopt },
        { "[Settings]\ngtk-enable-animations=maybe\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopHints::gtkEnableAnimations(QString::fromUtf8(c.ini)), c.expected) << c.ini;
}

TEST(DesktopHintsTest, TheGtkSettingsFileTurnsThePulseOffWhereNoSettingsManagerAnswers)
{
    if (QGuiApplication::platformName() == "xcb")
        GTEST_SKIP() << "a settings manager on the display would answer first";
    testing::TempHome home;
    DesktopHints hints;
    EXPECT_FALSE(hints.reduceMotion()); // the desktop says nothing

    ASSERT_TRUE(QDir().mkpath(home.configHome() + "/gtk-3.0"));
    QFile ini(home.configHome() + "/gtk-3.0/settings.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\ngtk-enable-animations=false\n");
    // Closing flushes the buffered text to disk; before that the next read could find an empty
    // file.
    ini.close();
    // The same hints object answered false above, so the earlier answer must not be kept.
    EXPECT_TRUE(hints.reduceMotion());

    // Read at every show: the indicator follows the change without a restart.
    RecordingIndicator hud;
    hud.update(DictationStatus::recording(), true);
    EXPECT_TRUE(hud.content()->reduceMotion());
    // The status is recording, so reduced motion is what keeps the dot still.
    EXPECT_FALSE(hud.content()->dot().animating());
}

} // namespace
} // namespace sayloft
