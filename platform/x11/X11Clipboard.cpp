#include "platform/x11/X11Clipboard.h"

#include "platform/base/Log.h"
#include "platform/x11/ServedClipboardData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

namespace sayloft {

struct X11Clipboard::Monitor {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    int fixesEventBase = 0;
    Atom selection = None;
    Time lastChange = CurrentTime; // the server's time at the latest owner change seen
};

std::shared_ptr<X11Clipboard> X11Clipboard::shared()
{
    // Never destroyed: its Qt objects must not outlive the application object at exit.
    static auto* clipboard = new std::shared_ptr<X11Clipboard>(std::make_shared<X11Clipboard>());
    return *clipboard;
}

std::shared_ptr<X11Clipboard> X11Clipboard::sharedPrimary()
{
    static auto* primary = new std::shared_ptr<X11Clipboard>(std::make_shared<X11Clipboard>(Selection::primary));
    return *primary;
}

X11Clipboard::X11Clipboard(Selection selection)
    : selection_(selection)
    , context_(std::make_unique<QObject>())
{
    if (auto* clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::changed, context_.get(),
            [this](QClipboard::Mode mode) { qtClipboardChanged(static_cast<int>(mode)); });
    }
}

const char* X11Clipboard::selectionName() const
{
    return selection_ == Selection::primary ? "PRIMARY" : "CLIPBOARD";
}

namespace {

QClipboard::Mode qtMode(X11Clipboard::Selection selection)
{
    return selection == X11Clipboard::Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace

X11Clipboard::~X11Clipboard()
{
    if (monitor_ && monitor_->notifier)
        monitor_->notifier->setEnabled(false);
}

void X11Clipboard::setReadLimits(X11ClipboardReader::Limits limits)
{
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

void X11Clipboard::startMonitor()
{
    if (monitorTried_)
        return;
    monitorTried_ = true;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto monitor = std::make_unique<Monitor>();
        monitor->connection = X11Connection::open();
        int errorBase = 0;
        if (monitor->connection
            && XFixesQueryExtension(monitor->connection->display(), &monitor->fixesEventBase, &errorBase)) {
            Display* display = monitor->connection->display();
            monitor->selection = monitor->connection->atom(selectionName());
            XFixesSelectSelectionInput(display, DefaultRootWindow(display), monitor->selection,
                XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                    | XFixesSelectionClientCloseNotifyMask);
            if (monitor->connection->syncSucceeded()) {
                monitor->notifier = std::make_unique<QSocketNotifier>(
                    monitor->connection->fileDescriptor(), QSocketNotifier::Read);
                QObject::connect(monitor->notifier.get(), &QSocketNotifier::activated, context_.get(),
                    [this] { readMonitorEvents(); });
                monitor_ = std::move(monitor);
                return;
            }
        }
        applog::error(std::string("clipboard: no XFixes notifications for ") + selectionName()
            + "; other owners are counted from Qt's change signal");
    }
}

void X11Clipboard::qtClipboardChanged(int mode)
{
    auto* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || mode != static_cast<int>(qtMode(selection_)) || writing_)
        return;
    const bool ownedHere = selection_ == Selection::primary ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (ownedHere) {
        const QMimeData* data = clipboard->mimeData(qtMode(selection_));
        // Qt also signals a change when it learns late of another owner it still thinks it
        // follows; with our own data in hand that is no copy from one of our widgets.
        if (dynamic_cast<const ServedClipboardData*>(data) == nullptr)
            adoptQtContents(data);
        return;
    }
    // Without XFixes (or on another platform) Qt's signal is the only news of other owners.
    if (!monitor_)
        ++count_;
}

void X11Clipboard::adoptQtContents(const QMimeData* data)
{
    // One of our own widgets copied or selected text through Qt, not through us: keep what it
    // serves in memory as well, so a snapshot never has to ask this process's window over X.
    ClipboardItem pairs;
    if (data != nullptr) {
        for (const QString& format : data->formats())
            pairs.push_back({ format.toStdString(), data->data(format) });
    }
    // Qt has set the owner already: its notification is brought in now, where it counts as a
    // change, before the contents are ours again.
    catchUpWithOwners();
    ++count_;
    {
        std::lock_guard lock(mutex_);
        ownContents_ = std::move(pairs);
    }
    noteOwnerWindow();
}

void X11Clipboard::claimIfRefused()
{
    // Qt claims the selection with the time of the last event it handled. A program that copied
    // since then, with a later event's time, makes the server refuse that claim, and the paste
    // would give that program's text instead of ours. Claim it again for Qt's window, through
    // Qt's connection (the owner's requests go to the claiming client), at the time of that copy.
    const XWindowId ours = ownWindow_.load();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* qtConnection = x11 ? x11->connection() : nullptr;
    if (ours == 0 || qtConnection == nullptr)
        return;
    // The query's round trip also brings in the refusing copy's notification, whose time is
    // the one to claim at.
    if (XGetSelectionOwner(monitor_->connection->display(), monitor_->selection) == ours)
        return;
    readMonitorEvents();
    if (!monitor_ || monitor_->lastChange == CurrentTime)
        return;
    // xcb, not Xlib, on Qt's connection: a reply never takes an event from Qt's own reader.
    const auto selection = static_cast<xcb_atom_t>(monitor_->selection);
    xcb_set_selection_owner(qtConnection, static_cast<xcb_window_t>(ours), selection,
        static_cast<xcb_timestamp_t>(monitor_->lastChange));
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(qtConnection, xcb_get_selection_owner(qtConnection, selection), nullptr);
    const bool claimed = reply != nullptr && reply->owner == ours;
    std::free(reply);
    applog::info(std::string("clipboard: Qt's claim on ") + selectionName() + " was refused; claimed again "
        + (claimed ? "at the last copy's time" : "without success"));
}

bool X11Clipboard::noteOwnerWindow()
{
    if (!monitor_ || monitor_->connection->lost())
        return false;
    const Window owner = XGetSelectionOwner(monitor_->connection->display(), monitor_->selection);
    if (owner == None)
        return false;
    ownWindow_ = owner;
    return true;
}

void X11Clipboard::readMonitorEvents()
{
    if (!monitor_)
        return;
    Display* display = monitor_->connection->display();
    while (!monitor_->connection->lost() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != monitor_->fixesEventBase + XFixesSelectionNotify)
            continue;
        const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
        if (notify->selection != monitor_->selection)
            continue;
        monitor_->lastChange = notify->timestamp;
        const bool ours = notify->subtype == XFixesSetSelectionOwnerNotify && notify->owner != None
            && notify->owner == ownWindow_.load();
        if (ours && pendingEchoes_ > 0) {
            --pendingEchoes_; // our own write, counted when it was made
            continue;
        }
        if (ours) {
            // Someone in this process wrote through Qt directly: what we serve is unknown now.
            std::lock_guard lock(mutex_);
            ownContents_.reset();
        }
        ++count_;
    }
    if (monitor_->connection->lost()) {
        applog::error(std::string("clipboard: the X connection watching ") + selectionName() + " was lost");
        monitor_->notifier->setEnabled(false);
        monitor_->notifier.release()->deleteLater();
        monitor_.reset();
        monitorTried_ = false; // the next use tries a new connection
        pendingEchoes_ = 0;
        ++count_; // changes may have been missed: a waiting restore must not trust the old count
    }
}

void X11Clipboard::catchUpWithOwners()
{
    startMonitor();
    if (monitor_) {
        // A change made just now may still sit in the socket; the round trip brings it in.
        XSync(monitor_->connection->display(), False);
        readMonitorEvents();
    }
}

int64_t X11Clipboard::changeCount()
{
    catchUpWithOwners();
    return count_;
}

void X11Clipboard::writeString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    write({ { "text/plain", utf8 }, { "text/plain;charset=utf-8", utf8 } });
}

void X11Clipboard::writeItems(const std::vector<ClipboardItem>& items)
{
    // The X11 clipboard holds one item: further items add the types the first lacks.
    ClipboardItem merged;
    for (const auto& item : items) {
        for (const auto& pair : item) {
            const bool known = std::any_of(
                merged.begin(), merged.end(), [&](const ClipboardPair& p) { return p.type == pair.type; });
            if (!known)
                merged.push_back(pair);
        }
    }
    write(std::move(merged));
}

void X11Clipboard::write(ClipboardItem pairs)
{
    catchUpWithOwners(); // earlier owner changes belong before this write
    auto* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return;
    const int64_t count = ++count_;
    QPointer<QObject> context = context_.get();
    // Qt asks for the data while it answers another application's request: note the fetch
    // only after that answer went out.
    auto onRequest = [this, context, count] {
        if (context)
            QMetaObject::invokeMethod(context, [this, count] { noteFetched(count); }, Qt::QueuedConnection);
    };
    {
        std::lock_guard lock(mutex_);
        ownContents_ = pairs;
    }
    writing_ = true;
    clipboard->setMimeData(new ServedClipboardData(std::move(pairs), std::move(onRequest)), qtMode(selection_));
    writing_ = false;
    if (monitor_ && !monitor_->connection->lost()) {
        claimIfRefused();
        if (noteOwnerWindow())
            ++pendingEchoes_;
        readMonitorEvents();
    }
}

void X11Clipboard::noteFetched(int64_t count)
{
    fetched_.insert(count);
    while (fetched_.size() > 16)
        fetched_.erase(fetched_.begin());
    if (fetchObserver_)
        fetchObserver_(count);
}

bool X11Clipboard::wasFetched(int64_t changeCount)
{
    return fetched_.count(changeCount) > 0;
}

void X11Clipboard::setFetchObserver(std::function<void(int64_t)> observer)
{
    fetchObserver_ = std::move(observer);
}

std::unique_ptr<ClipboardReading> X11Clipboard::beginReading()
{
    X11ClipboardReader::Limits limits;
    std::optional<ClipboardItem> own;
    {
        std::lock_guard lock(mutex_);
        limits = limits_;
        own = ownContents_;
    }
    const XWindowId ownWindow = ownWindow_.load();
    return X11ClipboardReader::open(selectionName(), limits, [own, ownWindow](XWindowId owner) -> std::optional<ClipboardItem> {
        if (ownWindow != 0 && owner == ownWindow)
            return own;
        return std::nullopt;
    });
}

} // namespace sayloft
