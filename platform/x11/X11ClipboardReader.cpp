/*
 * Fetches one selection's contents by asking its owner to write them into a property of a hidden
 * window. open() settles an unowned selection or one with contents supplied by this process at
 * once; otherwise the first itemCount() or types() call loads the target list. That list and each
 * data() call go through convert(), which hands large transfers to readIncremental(). They all
 * draw on the same deadline, started in the constructor, and the same byte budget, so what one
 * target uses up is gone for the next.
 */
#include "platform/x11/X11ClipboardReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace sayloft {
namespace {

// Raw property bytes as they travel on the wire: Xlib hands 32-bit items over as longs.
QByteArray propertyBytes(const unsigned char* data, int format, unsigned long items)
{
    QByteArray bytes;
    if (data == nullptr || items == 0)
        return bytes;
    // Where long has 8 bytes, three items fill 24 bytes in memory but 12 in the result; copying
    // the block whole would mix padding into the data.
    if (format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        bytes.resize(static_cast<qsizetype>(items * 4));
        for (unsigned long i = 0; i < items; ++i) {
            const auto value = static_cast<uint32_t>(longs[i]);
            std::memcpy(bytes.data() + i * 4, &value, 4);
        }
    } else {
        const unsigned long size = items * static_cast<unsigned long>(format / 8);
        bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    return bytes;
}

} // namespace

bool X11ClipboardReader::isMetaTarget(const std::string& name)
{
    // The last two are ICCCM side-effect targets: converting them makes the owner act.
    static const std::set<std::string> meta = { "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE",
        "INSERT_SELECTION", "INSERT_PROPERTY" };
    return meta.count(name) > 0;
}

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const char* selection, Limits limits, OwnContents ownContents)
{
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    std::unique_ptr<X11ClipboardReader> reader(new X11ClipboardReader(std::move(connection), selection, limits));
    Display* display = reader->connection_->display();
    const Window owner = XGetSelectionOwner(display, reader->selection_);
    if (owner == None) {
        reader->loaded_ = true; // nothing on the clipboard
        return reader;
    }
    if (ownContents)
        reader->own_ = ownContents(owner);
    // With loaded_ set here, loadTargets() never sends a request, and data() answers from own_ as
    // well.
    if (reader->own_) {
        for (const auto& pair : *reader->own_)
            reader->targets_.push_back(pair.type);
        reader->loaded_ = true;
    }
    return reader;
}

X11ClipboardReader::X11ClipboardReader(std::unique_ptr<X11Connection> connection, const char* selection, Limits limits)
    : connection_(std::move(connection))
    , limits_(limits)
    , deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(limits.seconds)))
    , bytesLeft_(limits.bytes)
{
    Display* display = connection_->display();
    selection_ = connection_->atom(selection);
    property_ = connection_->atom("SAYLOFT_CLIPBOARD_CAPTURE");
    // Never mapped, so it doesn't show: it exists to be the requestor and to hold the property the
    // owner writes.
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    // Without this mask no PropertyNotify would arrive, and readIncremental() would wait for its
    // chunks until the deadline.
    XSelectInput(display, window_, PropertyChangeMask);
}

X11ClipboardReader::~X11ClipboardReader()
{
    if (!connection_->lost()) {
        XDestroyWindow(connection_->display(), window_);
        XFlush(connection_->display());
    }
}

int X11ClipboardReader::itemCount()
{
    loadTargets();
    return targets_.empty() ? 0 : 1;
}

std::vector<std::string> X11ClipboardReader::types(int item)
{
    loadTargets();
    if (item != 0)
        return {};
    return targets_;
}

std::optional<QByteArray> X11ClipboardReader::data(int item, const std::string& type)
{
    if (item != 0 || isMetaTarget(type))
        return std::nullopt;
    if (own_) {
        for (const auto& pair : *own_) {
            if (pair.type == type)
                return pair.data;
        }
        return std::nullopt;
    }
    const Atom target = XInternAtom(connection_->display(), type.c_str(), False);
    return convert(target);
}

void X11ClipboardReader::loadTargets()
{
    if (loaded_)
        return;
    // Set before the attempt, so a failed one isn't repeated: a silent owner costs its wait once,
    // and the reading then counts as empty.
    loaded_ = true;
    Atom type = None;
    int format = 0;
    const auto bytes = convert(connection_->atom("TARGETS"), &type, &format);
    // The list has to be 32-bit atoms, four bytes each: 12 bytes give three atoms, while 10 bytes
    // are refused.
    if (!bytes || format != 32 || bytes->size() % 4 != 0)
        return;
    const auto count = static_cast<int>(bytes->size() / 4);
    std::vector<Atom> atoms;
    for (int i = 0; i < count; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, bytes->constData() + i * 4, 4);
        if (value != None)
            atoms.push_back(value);
    }
    if (atoms.empty())
        return;
    // An owner may list atoms that do not exist; the call then fails as a whole, so ask one by one.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        char* name = XGetAtomName(connection_->display(), atoms[i]);
        connection_->takeErrorCount();
        if (name == nullptr)
            continue;
        std::string text(name);
        XFree(name);
        // A name listed twice is kept at its first place, so the owner's order survives.
        if (isMetaTarget(text) || !seen.insert(text).second)
            continue;
        targets_.push_back(std::move(text));
    }
}

// Zero or negative once the deadline has passed. The steady clock keeps a change of the system
// time from stretching or cutting the wait.
double X11ClipboardReader::remainingSeconds() const
{
    return std::chrono::duration<double>(deadline_ - std::chrono::steady_clock::now()).count();
}

// Takes events off the queue until one fits and discards the rest, so a caller can't wait later
// for an event that came before the one it asked for. The queue is emptied before each poll
// because Xlib may already hold events that the socket no longer shows. False means a lost
// connection or a passed deadline.
bool X11ClipboardReader::waitFor(int eventType, void* eventOut)
{
    Display* display = connection_->display();
    auto* out = static_cast<XEvent*>(eventOut);
    for (;;) {
        while (!connection_->lost() && XPending(display) > 0) {
            XNextEvent(display, out);
            if (out->type != eventType)
                continue;
            if (eventType == SelectionNotify && out->xselection.requestor == window_
                && out->xselection.selection == selection_)
                return true;
            if (eventType == PropertyNotify && out->xproperty.window == window_
                && out->xproperty.atom == property_ && out->xproperty.state == PropertyNewValue)
                return true;
        }
        if (connection_->lost())
            return false;
        const double remaining = remainingSeconds();
        if (remaining <= 0)
            return false;
        // With 0.4 ms left the product truncates to 0, which would make the loop spin; at least 1
        // ms is waited instead.
        pollfd fd { connection_->fileDescriptor(), POLLIN, 0 };
        ::poll(&fd, 1, std::max(1, static_cast<int>(remaining * 1000)));
    }
}

std::optional<QByteArray> X11ClipboardReader::convert(XAtomId target, XAtomId* typeOut, int* formatOut)
{
    if (connection_->lost() || remainingSeconds() <= 0 || bytesLeft_ <= 0)
        return std::nullopt;
    Display* display = connection_->display();
    // Clears what an earlier conversion may have left, so old bytes can't pass for this answer.
    XDeleteProperty(display, window_, property_);
    XConvertSelection(display, selection_, target, property_, window_, CurrentTime);
    XEvent event;
    // A property of None is the owner's refusal, for instance of a target it doesn't support.
    if (!waitFor(SelectionNotify, &event) || event.xselection.property == None)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Lengths count in units of four bytes, and the extra unit lets oversized data show itself.
    // With 10 bytes left, 3 units are asked for: an 11-byte value arrives whole and fails the size
    // check, a 13-byte one leaves `after` at 1.
    const long maxLongs = static_cast<long>(std::min<int64_t>(bytesLeft_ / 4 + 1, 0x7fffffff));
    const int status = XGetWindowProperty(display, window_, property_, 0, maxLongs, True, AnyPropertyType, &type,
        &format, &items, &after, &data);
    if (status != Success || type == None) {
        if (data != nullptr)
            XFree(data);
        return std::nullopt;
    }
    if (type == connection_->atom("INCR")) {
        XFree(data);
        // Deleting the INCR property (done by the read above) asks the owner for the first chunk.
        auto bytes = readIncremental();
        if (typeOut != nullptr)
            *typeOut = type;
        // Format 8 makes loadTargets() reject a target list that was sent in chunks, as it accepts
        // only format 32.
        if (formatOut != nullptr)
            *formatOut = 8;
        return bytes;
    }
    QByteArray bytes = propertyBytes(data, format, items);
    if (data != nullptr)
        XFree(data);
    if (after > 0 || bytes.size() > bytesLeft_) {
        // The read deletes the property only when it reached the end, so a partly read one has to
        // be removed here.
        XDeleteProperty(display, window_, property_);
        return std::nullopt; // larger than what is left of the budget
    }
    bytesLeft_ -= bytes.size();
    if (typeOut != nullptr)
        *typeOut = type;
    if (formatOut != nullptr)
        *formatOut = format;
    return bytes;
}

// Each round waits for a new property value, reads it and deletes it, which is the owner's signal
// to write the next. The event for the INCR property itself precedes SelectionNotify and was
// discarded by convert()'s wait, so the first one seen here belongs to the first chunk.
std::optional<QByteArray> X11ClipboardReader::readIncremental()
{
    Display* display = connection_->display();
    XFlush(display);
    QByteArray bytes;
    for (;;) {
        XEvent event;
        if (!waitFor(PropertyNotify, &event))
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Chunks already held count against the budget: with 100 bytes left and 60 collected, 11
        // units (44 bytes) are requested.
        const long maxLongs = static_cast<long>(std::min<int64_t>((bytesLeft_ - bytes.size()) / 4 + 1, 0x7fffffff));
        const int status = XGetWindowProperty(display, window_, property_, 0, maxLongs, True, AnyPropertyType,
            &type, &format, &items, &after, &data);
        if (status != Success) {
            if (data != nullptr)
                XFree(data);
            return std::nullopt;
        }
        QByteArray chunk = propertyBytes(data, format, items);
        if (data != nullptr)
            XFree(data);
        XFlush(display); // the deletion asks for the next chunk
        if (chunk.isEmpty() && after == 0) {
            // The budget is charged once the transfer is complete; one that breaks off costs time
            // but no bytes.
            bytesLeft_ -= bytes.size();
            return bytes; // a zero-length chunk ends the transfer
        }
        if (after > 0 || bytes.size() + chunk.size() > bytesLeft_) {
            XDeleteProperty(display, window_, property_);
            XFlush(display);
            return std::nullopt;
        }
        bytes += chunk;
    }
}

} // namespace sayloft
