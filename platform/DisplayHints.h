#pragma once
// What the display server says about the session around us: whether a compositing manager
// runs and the raw settings blob of its XSETTINGS manager. Each question is one short round
// trip on a private connection opened by openDisplayHints(). One thread at a time.
#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

class DisplayHints {
public:
    virtual ~DisplayHints() = default;
    // A compositing manager owns the screen's compositor selection.
    virtual bool compositing() = 0;
    // The _XSETTINGS_SETTINGS property of the screen's settings manager; nothing when no
    // manager answers.
    virtual std::optional<std::vector<unsigned char>> xsettings() = 0;
};

// The X11 display's hints; nothing when no display can be opened.
std::unique_ptr<DisplayHints> openDisplayHints();

} // namespace sayloft
