#pragma once
// The display hints read over a private X11 connection; a lost connection answers nothing.
// One thread at a time.
#include "platform/DisplayHints.h"
#include "platform/x11/X11Connection.h"

namespace sayloft {

class X11DisplayHints final : public DisplayHints {
public:
    explicit X11DisplayHints(std::unique_ptr<X11Connection> connection);

    bool compositing() override;
    std::optional<std::vector<unsigned char>> xsettings() override;

private:
    X11Connection* connection();

    std::unique_ptr<X11Connection> x11_;
};

} // namespace sayloft
