#pragma once
// What the desktop tells the recording indicator about itself: whether a compositor draws
// translucent windows, and whether the user asked for less motion (GTK's "enable animations"
// off, read from the XSETTINGS manager of GNOME, Xfce, MATE and xsettingsd sessions, else from
// GTK's settings.ini). Every read is one short round trip on a private display connection.
// One thread at a time.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace sayloft {

class DisplayHints;

class DesktopHints {
public:
    DesktopHints();
    ~DesktopHints();
    DesktopHints(const DesktopHints&) = delete;
    DesktopHints& operator=(const DesktopHints&) = delete;

    // A compositing manager owns the screen's compositor selection. False without X.
    bool compositing();
    // The desktop asks for reduced motion. False when it says nothing.
    bool reduceMotion();

    // An integer setting of an XSETTINGS property blob; nothing when absent or malformed.
    static std::optional<int32_t> xsettingsInteger(std::span<const unsigned char> data, std::string_view name);
    // "gtk-enable-animations" of a GTK settings.ini text; nothing when it is not set.
    static std::optional<bool> gtkEnableAnimations(const QString& iniText);

private:
    DisplayHints* display();

    std::unique_ptr<DisplayHints> display_;
    bool triedDisplay_ = false;
};

} // namespace sayloft
