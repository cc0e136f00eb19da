#include "platform/x11/X11KeySource.h"

#include "platform/base/Log.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <vector>

namespace sayloft {
namespace {

std::vector<KeySym> keysymsFor(RightModifierKey key)
{
    switch (key) {
    // Layouts that make right Alt a third-level chooser report ISO_Level3_Shift on that key.
    case RightModifierKey::alt: return { XK_Alt_R, XK_ISO_Level3_Shift };
    case RightModifierKey::super: return { XK_Super_R };
    case RightModifierKey::control: return { XK_Control_R };
    }
    return {};
}

// XInput2 2.0 or later; returns its major opcode, or 0 when it is missing.
int xinputOpcode(Display* display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return 0;
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return 0;
    return opcode;
}

} // namespace

X11KeySource::X11KeySource() = default;

X11KeySource::~X11KeySource()
{
    stop();
}

bool X11KeySource::isAvailable()
{
    auto connection = X11Connection::open();
    return connection && xinputOpcode(connection->display()) != 0;
}

std::set<int> X11KeySource::keyCodesFor(Display* display, RightModifierKey key)
{
    std::set<int> codes;
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    if (maxCode < minCode)
        return codes;
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (map == nullptr)
        return codes;
    const auto wanted = keysymsFor(key);
    for (int code = minCode; code <= maxCode; ++code) {
        for (int level = 0; level < perCode; ++level) {
            const KeySym sym = map[(code - minCode) * perCode + level];
            for (KeySym w : wanted) {
                if (sym == w)
                    codes.insert(code);
            }
        }
    }
    XFree(map);
    return codes;
}

bool X11KeySource::start(RightModifierKey key, std::function<void(bool)> onKey, std::function<void()> onLost)
{
    stop();
    auto connection = X11Connection::open();
    if (!connection)
        return false;
    Display* display = connection->display();
    const int opcode = xinputOpcode(display);
    if (opcode == 0) {
        applog::error("talk key: the X server offers no XInput2");
        return false;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask;
    // Master devices only: each key event then arrives once, whichever keyboard (or XTest) sent it.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    if (!connection->syncSucceeded())
        return false;

    connection_ = std::move(connection);
    xiOpcode_ = opcode;
    key_ = key;
    lost_ = false;
    onKey_ = std::move(onKey);
    onLost_ = std::move(onLost);
    refreshKeyCodes();
    notifier_ = std::make_unique<QSocketNotifier>(connection_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    readEvents(); // events Xlib already buffered never wake the notifier
    return !lost_;
}

void X11KeySource::stop()
{
    // Stop may be called from inside the notifier's own signal (a key callback, the lost callback).
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    connection_.reset();
    keyCodes_.clear();
    onKey_ = nullptr;
    onLost_ = nullptr;
    lost_ = false;
}

bool X11KeySource::isLive() const
{
    return connection_ && !lost_ && !connection_->lost();
}

int X11KeySource::connectionSocketForTesting() const
{
    return isLive() ? connection_->fileDescriptor() : -1;
}

void X11KeySource::refreshKeyCodes()
{
    keyCodes_ = keyCodesFor(connection_->display(), key_);
    if (keyCodes_.empty())
        applog::error("talk key: no key of the keyboard mapping carries the chosen key");
}

void X11KeySource::readEvents()
{
    if (!connection_ || lost_)
        return;
    Display* display = connection_->display();
    // XPending reads what the socket holds; a closed socket makes Xlib report an I/O error,
    // which marks the connection lost instead of ending the process.
    while (!connection_->lost() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            refreshKeyCodes();
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != xiOpcode_)
            continue;
        if (!XGetEventData(display, &event.xcookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        const int type = event.xcookie.evtype;
        const bool repeat = (raw->flags & XIKeyRepeat) != 0;
        const bool ours = keyCodes_.count(raw->detail) > 0;
        XFreeEventData(display, &event.xcookie);
        if (!ours || (type == XI_RawKeyPress && repeat))
            continue;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            if (onKey_)
                onKey_(type == XI_RawKeyPress);
            // The callback may have stopped this source.
            if (!connection_)
                return;
        }
    }
    if (connection_ && connection_->lost())
        markLost();
}

void X11KeySource::markLost()
{
    if (lost_)
        return;
    lost_ = true;
    applog::error("talk key: the X connection was lost");
    // The notifier would fire forever on a closed socket; the connection is kept (dead)
    // until the next start or stop tears it down.
    notifier_->setEnabled(false);
    if (auto onLost = onLost_)
        onLost();
}

} // namespace sayloft
