/*
 * Finds out two things about the desktop: whether a compositor is running and whether the user
 * wants less motion. Both questions go through connection(), which opens one X11 connection on
 * first need and keeps it for later calls. The motion question is put to the XSETTINGS owner first
 * and to the GTK settings files second, each with its own parser that works on plain data and
 * touches no X11 state. Whatever cannot be read counts as no answer, and with no answer at all
 * both questions return false.
 */
#include "ui/DesktopHints.h"

#include "platform/x11/X11Connection.h"
#include "platform/base/XdgPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace sayloft {

namespace {

// Upper bound on what is read from a settings file; text beyond it is ignored.
constexpr qint64 maxIniBytes = 64 * 1024;
// XGetWindowProperty counts its length in 32-bit units, so this allows up to 256 KiB.
constexpr long maxPropertyWords = 64 * 1024; // XSETTINGS blobs are a few KiB

// Rounds up to a multiple of 4: 0 stays 0, 13 becomes 16, 16 stays 16.
size_t padded4(size_t n) { return (n + 3) & ~size_t(3); }

// These selections exist once per screen, with the screen number at the end of the name: on screen
// 0 the compositor's is _NET_WM_CM_S0.
std::string screenAtom(const char* prefix, Display* display)
{
    return prefix + std::to_string(DefaultScreen(display));
}

} // namespace

DesktopHints::DesktopHints() = default;
DesktopHints::~DesktopHints() = default;

X11Connection* DesktopHints::connection()
{
    // Only on an X11 session: elsewhere there is no selection to read.
    if (!triedX11_) {
        // Set before the attempt, so a failed open is not repeated on each call.
        triedX11_ = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            x11_ = X11Connection::open();
    }
    // A connection that was lost later gives null as well, so callers need only one check.
    return x11_ && !x11_->lost() ? x11_.get() : nullptr;
}

bool DesktopHints::compositing()
{
    X11Connection* x = connection();
    if (!x)
        return false;
    const auto selection = x->atom(screenAtom("_NET_WM_CM_S", x->display()).c_str());
    // A running compositor owns this selection; no owner means no compositing.
    const bool owned = XGetSelectionOwner(x->display(), selection) != 0;
    // Takes the errors collected during this query, so they do not remain for the next one.
    x->takeErrorCount();
    return owned;
}

bool DesktopHints::reduceMotion()
{
    if (X11Connection* x = connection()) {
        Display* display = x->display();
        const auto selection = x->atom(screenAtom("_XSETTINGS_S", display).c_str());
        const Window owner = XGetSelectionOwner(display, selection);
        if (owner != 0) {
            const auto property = x->atom("_XSETTINGS_SETTINGS");
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // The owner may be gone by now: the error is collected by the connection.
            const int result = XGetWindowProperty(display, owner, property, 0, maxPropertyWords, False, property,
                &type, &format, &items, &after, &data);
            std::optional<int32_t> enabled;
            // Format 8 means the items are single bytes, so items is also the length of the data
            // in bytes. With another format that would not hold and the parser could be given a
            // wrong length.
            if (result == Success && data != nullptr && format == 8)
                enabled = xsettingsInteger({ data, items }, "Gtk/EnableAnimations");
            // Xlib allocated the buffer. It can go now because the parsed value is a copy.
            if (data != nullptr)
                XFree(data);
            x->takeErrorCount();
            // The setting says whether animations are on, so 0 means less motion. An owner that
            // does not list the setting decides nothing, and the files are asked.
            if (enabled)
                return *enabled == 0;
        }
    }
    // The GTK 4 file takes precedence; the GTK 3 file counts only when the first is absent or has
    // no usable value.
    for (const char* version : { "gtk-4.0", "gtk-3.0" }) {
        QFile file(xdg::configHome() + QLatin1Char('/') + QLatin1String(version) + QLatin1String("/settings.ini"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const auto enabled = gtkEnableAnimations(QString::fromUtf8(file.read(maxIniBytes))))
            return !*enabled;
    }
    return false;
}

// Walks the settings one after another, since each one's length depends on its type and name.
// Gives nothing when the name is absent, when it belongs to a setting that is not an integer, or
// when the data ends early.
std::optional<int32_t> DesktopHints::xsettingsInteger(std::span<const unsigned char> data, std::string_view name)
{
    // Byte order, 3 pad, serial, count; then per setting: type, pad, name length, name
    // (padded to 4), serial, and the value (INT32; string with length, padded; 4 x CARD16).
    const size_t size = data.size();
    if (size < 12)
        return std::nullopt;
    const bool msbFirst = data[0] == 1;
    auto read16 = [&](size_t at) -> uint32_t {
        return msbFirst ? (uint32_t(data[at]) << 8) | data[at + 1] : (uint32_t(data[at + 1]) << 8) | data[at];
    };
    auto read32 = [&](size_t at) -> uint32_t {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= uint32_t(data[at + i]) << (msbFirst ? 8 * (3 - i) : 8 * i);
        return v;
    };
    // Compares by subtraction so that a huge length cannot wrap around. With size 20 and at 16, 8
    // bytes do not fit, as only 4 remain.
    auto fits = [&](size_t at, size_t bytes) { return at <= size && bytes <= size - at; };

    // The count is taken from the data itself; the fits checks end the walk if it promises more
    // settings than there are.
    const uint32_t count = read32(8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (!fits(at, 4))
            return std::nullopt;
        const unsigned type = data[at];
        // The length is without padding: Net/ThemeName has 13 bytes but takes up 16, so the name
        // is cut at 13 and the position moves on by 16.
        const size_t nameLength = read16(at + 2);
        at += 4;
        if (!fits(at, padded4(nameLength)))
            return std::nullopt;
        const std::string_view settingName(reinterpret_cast<const char*>(data.data() + at), nameLength);
        at += padded4(nameLength);
        if (!fits(at, 4))
            return std::nullopt;
        at += 4; // last-change serial
        switch (type) {
        case 0: // integer
            if (!fits(at, 4))
                return std::nullopt;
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
        // The size of an unknown type is not known, so the start of the next setting cannot be
        // found.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Reads only the [Settings] section. The last recognised value wins, and an unrecognised one
// leaves the earlier value in place.
std::optional<bool> DesktopHints::gtkEnableAnimations(const QString& iniText)
{
    std::optional<bool> value;
    bool inSettings = false;
    for (const QString& raw : iniText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header switches reading off again until the next [Settings].
            inSettings = line == QLatin1String("[Settings]");
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        // A line commented out with # does not match, because the # remains part of the compared
        // name.
        if (!inSettings || equals < 0 || line.left(equals).trimmed() != QLatin1String("gtk-enable-animations"))
            continue;
        const QString v = line.mid(equals + 1).trimmed().toLower();
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            value = false;
        else if (v == QLatin1String("true") || v == QLatin1String("1"))
            value = true;
    }
    return value;
}

} // namespace sayloft
