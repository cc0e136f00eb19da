/*
 * Answers two questions about the desktop from a display connection that is opened on first use
 * and then kept. Compositing comes from that connection alone. Reduced motion is looked up in the
 * XSETTINGS blob first and then in the GTK 4 and GTK 3 ini files, stopping at the first source
 * that holds a usable value. The two static parsers touch no object state and report a missing
 * value as an empty optional, which is what lets the search move on.
 */
#include "ui/common/DesktopHints.h"

#include "platform/base/IniText.h"
#include "platform/base/XdgPaths.h"
#include "platform/DisplayHints.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

namespace sayloft {

namespace {

// Upper bound on what is read from one settings.ini; text beyond the first 65536 bytes is ignored.
constexpr qint64 maxIniBytes = 64 * 1024;

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
size_t padded4(size_t n) { return (n + 3) & ~size_t(3); }

} // namespace

DesktopHints::DesktopHints() = default;
DesktopHints::~DesktopHints() = default;

DisplayHints* DesktopHints::display()
{
    // Only on an X11 session: elsewhere there is no selection to read.
    if (!triedDisplay_) {
        // Set before the attempt, so a failed open or a session without X is remembered and not
        // tried again on later calls.
        triedDisplay_ = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            display_ = openDisplayHints();
    }
    return display_.get();
}

bool DesktopHints::compositing()
{
    DisplayHints* hints = display();
    return hints && hints->compositing();
}

bool DesktopHints::reduceMotion()
{
    if (DisplayHints* hints = display()) {
        if (const auto blob = hints->xsettings()) {
            // A blob without this setting does not decide the answer; control falls through to the
            // ini files.
            if (const auto enabled = xsettingsInteger(*blob, "Gtk/EnableAnimations"))
                return *enabled == 0;
        }
    }
    for (const char* version : { "gtk-4.0", "gtk-3.0" }) {
        QFile file(xdg::configHome() + QLatin1Char('/') + QLatin1String(version) + QLatin1String("/settings.ini"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The setting is "animations enabled", hence the negation. A gtk-4.0 file with a usable
        // value wins, and gtk-3.0 is read only when it gives none.
        if (const auto enabled = gtkEnableAnimations(QString::fromUtf8(file.read(maxIniBytes))))
            return !*enabled;
    }
    return false;
}

std::optional<int32_t> DesktopHints::xsettingsInteger(std::span<const unsigned char> data, std::string_view name)
{
    // Byte order, 3 pad, serial, count; then per setting: type, pad, name length, name
    // (padded to 4), serial, and the value (INT32; string with length, padded; 4 x CARD16).
    const size_t size = data.size();
    // The header takes 12 bytes, and the reads of the byte order and the count below rely on this
    // check.
    if (size < 12)
        return std::nullopt;
    const bool msbFirst = data[0] == 1;
    // Neither reader checks bounds, so call fits() for the range first. The bytes 0, 0, 0, 1 read
    // as 1 with the most significant byte first, and as 16777216 otherwise.
    auto read16 = [&](size_t at) -> uint32_t {
        return msbFirst ? (uint32_t(data[at]) << 8) | data[at + 1] : (uint32_t(data[at + 1]) << 8) | data[at];
    };
    auto read32 = [&](size_t at) -> uint32_t {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= uint32_t(data[at + i]) << (msbFirst ? 8 * (3 - i) : 8 * i);
        return v;
    };
    // Subtracting from size, rather than adding to at, keeps a huge length in the data from
    // wrapping around and passing the test.
    auto fits = [&](size_t at, size_t bytes) { return at <= size && bytes <= size - at; };

    const uint32_t count = read32(8);
    size_t at = 12;
    // The count comes from the data, but each round either returns or moves at least 8 bytes
    // forward, so an inflated count ends at a failed fits().
    for (uint32_t i = 0; i < count; ++i) {
        if (!fits(at, 4))
            return std::nullopt;
        const unsigned type = data[at];
        const size_t nameLength = read16(at + 2);
        at += 4;
        if (!fits(at, padded4(nameLength)))
            return std::nullopt;
        // The view covers the name without its padding, as the comparison needs the exact length.
        const std::string_view settingName(reinterpret_cast<const char*>(data.data() + at), nameLength);
        at += padded4(nameLength);
        if (!fits(at, 4))
            return std::nullopt;
        at += 4; // last-change serial
        switch (type) {
        case 0: // integer
            if (!fits(at, 4))
                return std::nullopt;
            // The name is compared only for integers; a string or colour setting of the same name
            // is skipped like any other.
            if (settingName == name)
                return static_cast<int32_t>(read32(at));
            at += 4;
            break;
        case 1: { // string
            if (!fits(at, 4))
                return std::nullopt;
            const size_t length = read32(at);
            at += 4;
            if (!fits(at, padded4(length)))
                return std::nullopt;
            at += padded4(length);
            break;
        }
        case 2: // colour
            if (!fits(at, 8))
                return std::nullopt;
            at += 8;
            break;
        default:
            // The size of an unknown type's value is not known, so the next setting cannot be
            // found and parsing has to stop.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<bool> DesktopHints::gtkEnableAnimations(const QString& iniText)
{
    std::optional<bool> value;
    for (const auto& [key, raw] : ini::groupEntries(iniText, QStringLiteral("Settings"))) {
        if (key != QLatin1String("gtk-enable-animations"))
            continue;
        const QString v = raw.toLower();
        // The last recognised entry wins. An unrecognised value leaves an earlier one in place.
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            value = false;
        else if (v == QLatin1String("true") || v == QLatin1String("1"))
            value = true;
    }
    return value;
}

} // namespace sayloft
