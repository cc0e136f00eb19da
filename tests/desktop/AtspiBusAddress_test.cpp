// The accessibility bus's address as the bus launcher publishes it on X11: the root window's
// AT_SPI_BUS property, read where no variable names the bus.
#include "platform/atspi/AtspiBusAddress.h"
#include "platform/x11/X11Connection.h"

#include "DesktopRig.h"

#include <gtest/gtest.h>

// After Qt's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace sayloft {
namespace {

// Sets the root window's AT_SPI_BUS for one test and puts back what was there.
class RootProperty {
public:
    explicit RootProperty(X11Connection& x11) : x11_(x11), atom_(x11.atom("AT_SPI_BUS")), saved_(x11.rootText("AT_SPI_BUS")) {}
    ~RootProperty()
    {
        if (saved_)
            set(*saved_);
        else
            XDeleteProperty(x11_.display(), x11_.root(), atom_);
        XSync(x11_.display(), False);
    }
    void set(const std::string& value)
    {
        XChangeProperty(x11_.display(), x11_.root(), atom_, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
        XSync(x11_.display(), False);
    }

private:
    X11Connection& x11_;
    XAtomId atom_;
    std::optional<std::string> saved_;
};

TEST(AtspiBusAddressDesktopTest, TheRootWindowsAddressComesBeforeTheSessionBusAndAfterTheVariable)
{
    if (!desktoptest::onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    auto x11 = X11Connection::open();
    ASSERT_TRUE(x11);
    RootProperty property(*x11);
    property.set("unix:path=/tmp/published-by-the-launcher");

    const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
    const std::optional<std::string> saved = given ? std::optional<std::string>(given) : std::nullopt;
    unsetenv("AT_SPI_BUS_ADDRESS");
    EXPECT_EQ(atspiBusAddress::find(100), "unix:path=/tmp/published-by-the-launcher")
        << "the root window's address is used without asking the session bus";
    setenv("AT_SPI_BUS_ADDRESS", "unix:path=/tmp/named-by-the-variable", 1);
    EXPECT_EQ(atspiBusAddress::find(100), "unix:path=/tmp/named-by-the-variable");
    if (saved)
        setenv("AT_SPI_BUS_ADDRESS", saved->c_str(), 1);
    else
        unsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace
} // namespace sayloft
