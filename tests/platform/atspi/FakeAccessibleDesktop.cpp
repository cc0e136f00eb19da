/*
 * Runs a private D-Bus daemon and plays on it the AT-SPI registry and the applications a test
 * describes. The constructor indexes each application's elements by object path, then startBus
 * launches the daemon, connects the registry and the applications, and starts one thread. That
 * thread, in serve(), hands each request to answer(), which builds a reply through registryReply
 * or applicationReply and sends, delays or withholds it. Test calls that change an element or send
 * an event run as commands on the same thread, while counters and the address are read under
 * mutex_. stopBus joins the thread before it closes the connections and kills the daemon.
 */
#include "platform/atspi/FakeAccessibleDesktop.h"

#include "platform/atspi/AtspiBus.h"

#include <QFile>
#include <QString>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <future>
#include <set>

namespace sayloft::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* registryName = "org.a11y.atspi.Registry";
// Equal to elementPathPrefix followed by "root", so an element named "root" is indexed at this
// very path. The registry's desktop answers at the same path on its own connection.
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* registryPath = "/org/a11y/atspi/registry";
// An element's path is this prefix plus its name, so names must be valid in a D-Bus object path
// and differ within one application.
constexpr const char* elementPathPrefix = "/org/a11y/atspi/accessible/";
constexpr uint32_t roleApplication = 75;
constexpr uint32_t roleDesktopFrame = 14;

// A bus of ours alone: anyone may own any name and talk to anyone.
constexpr const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <!-- As the desktop's accessibility bus: room for hundreds of applications. -->
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_connections_per_user">100000</limit>
</busconfig>
)";

// Opens a connection that no other user of libdbus in the process shares, and registers it so that
// the bus gives it a unique name. Returns null on failure; otherwise the caller owns the
// connection and gives it back through disconnect().
DBusConnection* connect(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection == nullptr) {
        dbus_error_free(&error);
        return nullptr;
    }
    // With exit-on-disconnect set, libdbus would end the whole test process on handling the loss
    // of the bus.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_register(connection, &error)) {
        dbus_error_free(&error);
        // A private connection must be closed before its last reference goes; dropping the
        // reference alone is an error in libdbus.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    return connection;
}

// Clears the caller's pointer too, since a null connection is how the rest of the code knows that
// an application has left. A null pointer is accepted, so stopBus can run over applications that
// left earlier.
void disconnect(DBusConnection*& connection)
{
    if (connection == nullptr)
        return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
}

// Text offsets and lengths are counted in code points, not in bytes or UTF-16 units. For "é😀" the
// UTF-8 has 6 bytes and UTF-16 has 3 units, but the result here has 2 elements.
std::u32string codePoints(const std::string& utf8)
{
    const auto units = QString::fromStdString(utf8).toUcs4();
    return std::u32string(units.begin(), units.end());
}

// The way back from codePoints(), used once a range has been cut out, so that a cut cannot fall
// inside a multi-byte character.
std::string utf8(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Packs state numbers into the two 32-bit words that GetState returns: state n sets bit n % 32 of
// word n / 32. States 12 and 33 give { 4096, 2 }. A state of 64 or more has no word and is
// dropped; no states at all give two zero words.
std::vector<uint32_t> stateWords(const std::vector<uint32_t>& states)
{
    std::vector<uint32_t> words(2, 0);
    for (const uint32_t state : states)
        if (state / 32 < words.size())
            words[state / 32] |= 1u << (state % 32);
    return words;
}

// Erases before it adds, so a state is listed at most once however often it is switched on, and
// switching off one that is absent changes nothing.
void setState(std::vector<uint32_t>& states, uint32_t state, bool on)
{
    std::erase(states, state);
    if (on)
        states.push_back(state);
}

void appendInt(DBusMessageIter& iter, int32_t value)
{
    // libdbus reads the value through a pointer, so it needs a variable of the exact wire type.
    const dbus_int32_t v = value;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &v);
}

void appendString(DBusMessageIter& iter, const std::string& value, int type = DBUS_TYPE_STRING)
{
    // For string types libdbus wants the address of a char pointer, not the characters' own
    // address. The text must be valid UTF-8, and with DBUS_TYPE_OBJECT_PATH a valid path.
    const char* v = value.c_str();
    dbus_message_iter_append_basic(&iter, type, &v);
}

void appendVariantInt(DBusMessageIter& iter, int32_t value)
{
    DBusMessageIter variant;
    // A variant declares the signature of its content when it is opened, and what is appended must
    // match it. The outer iterator may not be used again until the container is closed.
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "i", &variant);
    appendInt(variant, value);
    dbus_message_iter_close_container(&iter, &variant);
}

// An element reference: a (bus name, object path) structure.
void appendObject(DBusMessageIter& iter, const std::string& bus, const std::string& path)
{
    DBusMessageIter object;
    // A struct takes no signature here: its type follows from the fields appended, which gives
    // "(so)".
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &object);
    appendString(object, bus);
    appendString(object, path, DBUS_TYPE_OBJECT_PATH);
    dbus_message_iter_close_container(&iter, &object);
}

// Answers a method that returns an element reference directly, without a variant. As with the
// other reply builders, the caller owns the message returned and must unref it.
DBusMessage* objectReply(DBusMessage* request, const std::string& bus, const std::string& path)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    appendObject(iter, bus, path);
    return reply;
}

// A property's value: an element reference in a variant.
DBusMessage* variantObjectReply(DBusMessage* request, const std::string& bus, const std::string& path)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    DBusMessageIter variant;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
    appendObject(variant, bus, path);
    dbus_message_iter_close_container(&iter, &variant);
    return reply;
}

// Builds a reply that holds one array. `signature` describes a single element and must match what
// `append` writes; it also gives an empty array its type on the wire.
template <typename T>
DBusMessage* arrayReply(DBusMessage* request, const char* signature, const std::vector<T>& values,
    void (*append)(DBusMessageIter&, const T&))
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    DBusMessageIter array;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, signature, &array);
    for (const T& value : values)
        append(array, value);
    dbus_message_iter_close_container(&iter, &array);
    return reply;
}

DBusMessage* statesReply(DBusMessage* request, const std::vector<uint32_t>& states)
{
    // The template argument is spelled out because a lambda cannot be deduced as a function
    // pointer. Once T is known, the captureless lambda converts to the one arrayReply takes.
    return arrayReply<uint32_t>(request, "u", stateWords(states), [](DBusMessageIter& i, const uint32_t& word) {
        const dbus_uint32_t v = word;
        dbus_message_iter_append_basic(&i, DBUS_TYPE_UINT32, &v);
    });
}

// An array of element references, all on `bus`.
DBusMessage* objectsReply(DBusMessage* request, const std::string& bus, const std::vector<std::string>& paths)
{
    // Built by hand, not through arrayReply: the function pointer taken there could not carry
    // `bus` along.
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    DBusMessageIter array;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &array);
    for (const std::string& path : paths)
        appendObject(array, bus, path);
    dbus_message_iter_close_container(&iter, &array);
    return reply;
}

DBusMessage* stringsReply(DBusMessage* request, const std::vector<std::string>& strings)
{
    return arrayReply<std::string>(
        request, "s", strings, [](DBusMessageIter& i, const std::string& s) { appendString(i, s); });
}

DBusMessage* uintReply(DBusMessage* request, uint32_t value)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    const dbus_uint32_t v = value;
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &v, DBUS_TYPE_INVALID);
    return reply;
}

// Appends the values as separate arguments, not as an array: { 2, 5 } gives the signature "ii",
// which is the start and end that GetSelection returns.
DBusMessage* intsReply(DBusMessage* request, std::initializer_list<int32_t> values)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    for (const int32_t value : values)
        appendInt(iter, value);
    return reply;
}

// Properties.Get returns its value inside a variant, so properties go through the variant builders
// and plain methods through the bare ones.
DBusMessage* variantIntReply(DBusMessage* request, int32_t value)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    appendVariantInt(iter, value);
    return reply;
}

DBusMessage* variantStringReply(DBusMessage* request, const std::string& value)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    DBusMessageIter variant;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "s", &variant);
    appendString(variant, value);
    dbus_message_iter_close_container(&iter, &variant);
    return reply;
}

// The bare counterpart of variantStringReply, for methods such as GetText that return a string and
// not a property.
DBusMessage* stringReply(DBusMessage* request, const std::string& value)
{
    DBusMessage* reply = dbus_message_new_method_return(request);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    appendString(iter, value);
    return reply;
}

DBusMessage* errorReply(DBusMessage* request, const char* name)
{
    return dbus_message_new_error(request, name, "the fake desktop says no");
}

// Reads the int32 at a zero-based position among the request's arguments, whatever the types
// before it. Gives nothing when the request has too few arguments or when the one found is not an
// int32, so callers treat both as a bad argument.
std::optional<int32_t> intArgument(DBusMessage* request, int index)
{
    DBusMessageIter iter;
    if (!dbus_message_iter_init(request, &iter))
        return std::nullopt;
    for (int i = 0; i < index; ++i)
        if (!dbus_message_iter_next(&iter))
            return std::nullopt;
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INT32)
        return std::nullopt;
    dbus_int32_t value = 0;
    dbus_message_iter_get_basic(&iter, &value);
    return value;
}

// Properties.Get's property name, or nothing for another method.
std::optional<std::pair<std::string, std::string>> propertyAsked(DBusMessage* request)
{
    if (!dbus_message_is_method_call(request, DBUS_INTERFACE_PROPERTIES, "Get"))
        return std::nullopt;
    // These pointers lead into the message's own memory, so the names are copied into strings
    // before the function returns.
    const char* interface = nullptr;
    const char* name = nullptr;
    DBusError error;
    dbus_error_init(&error);
    if (!dbus_message_get_args(request, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        dbus_error_free(&error);
        // A Get with the wrong arguments still counts as a property question, only with empty
        // names. It matches no known property and so is answered with an unknown-property error,
        // not an unknown-method one.
        return std::pair<std::string, std::string> {};
    }
    return std::pair<std::string, std::string> { interface, name };
}

// What the calls are counted and knobbed by: the method, or the property asked for.
std::string methodKey(DBusMessage* request)
{
    // A Get of CaretOffset is keyed "CaretOffset", not "Get". The interface plays no part, so
    // equal member names on two interfaces share one count and one answer setting.
    if (const auto property = propertyAsked(request))
        return property->second;
    const char* member = dbus_message_get_member(request);
    return member != nullptr ? member : "";
}

// The element's own answer to `method`, or else its application's; "*" stands for every method.
std::optional<FakeAnswer> chosenAnswer(const FakeAnswers& element, const FakeAnswers& application, const std::string& method)
{
    // Four lookups in a fixed order: the element's entry for the method, the element's "*", the
    // application's entry for the method, the application's "*". An element's "*" therefore wins
    // over an application's entry for that exact method.
    for (const FakeAnswers* answers : { &element, &application })
        for (const std::string& key : { method, std::string("*") })
            if (const auto found = answers->find(key); found != answers->end())
                return found->second;
    return std::nullopt;
}

} // namespace

// One played application. The maps below point into `root`, so the object is kept on the heap, and
// its tree must keep its shape and names once indexPaths has run.
struct FakeAccessibleDesktop::Application {
    // Its windows are moved into `root` by the constructor, so the tree must be read from there.
    FakeApplication described; // as the test gave it
    FakeElement root; // the windows are its children
    // Borrowed pointers into the child vectors under `root`: adding or removing a child would
    // leave them dangling. Removing an element is therefore played with its `detached` flag.
    std::map<std::string, FakeElement*> byPath;
    // The root has no entry, which is how a Parent question recognises it and names the registry's
    // desktop instead.
    std::map<std::string, std::string> parentOf; // by path
    DBusConnection* connection = nullptr; // none once it left the bus
    // Kept after the application left, since leave() still has to ask the bus about the name. Each
    // start of the bus replaces it.
    std::string uniqueName;
    std::set<std::string> askers; // of its bus's address, by unique name
    // Those it answered, which ATK's bridge takes on as clients whether or not they are still there.
    std::set<std::string> clients;
    // Drives the first replies of -1 that caretUnknownFirstAsks calls for; it goes up only when
    // the question reaches applicationReply.
    std::map<std::string, int> caretAsks; // CaretOffset asked, by path
};

// A reply already built and waiting for its time. It holds one reference to the message, which
// passes to whoever sends or drops it, while the connection is only borrowed. leave() must
// therefore remove an application's entries before it closes the connection.
struct FakeAccessibleDesktop::Pending {
    Clock::time_point due;
    DBusConnection* connection;
    DBusMessage* reply;
    Application* application = nullptr;
    std::string asker; // of the application's bus, or empty for any other question
};

namespace {

// Walks the tree from the parent down, recording each element and its parent by path. Elements
// without a name are called "element1", "element2" and so on in visiting order. The counter is
// passed by reference so that numbers do not repeat within an application. Of two elements with
// the same name, the one visited later takes the path.
void indexPaths(std::map<std::string, FakeElement*>& byPath, std::map<std::string, std::string>& parentOf,
    FakeElement& element, int& made)
{
    if (element.name.empty())
        element.name = "element" + std::to_string(++made);
    byPath[elementPathPrefix + element.name] = &element;
    for (auto& child : element.children) {
        indexPaths(byPath, parentOf, child, made);
        // Must follow the recursive call, which is where an unnamed child gets the name used in
        // this key.
        parentOf[elementPathPrefix + child.name] = elementPathPrefix + element.name;
    }
}

// Starts `args` with its standard output on a pipe: the child's pid and the pipe's read end.
// posix_spawn, not QProcess: Qt starts a child through clone() with CLONE_VM|CLONE_VFORK, and
// ThreadSanitizer's clone interceptor then runs its after-fork bookkeeping in the child on the
// parent's own memory, so the parent's thread ends up with its interceptors ignored: its locks go
// unseen and every lock it shares looks like a race. glibc's posix_spawn clones past the interceptor.
std::optional<std::pair<pid_t, int>> spawnWithOutput(const std::vector<std::string>& args)
{
    int out[2];
    // Both ends close on exec, so the child keeps only the copy made on its standard output, which
    // does not inherit the flag. The end of the pipe then marks the end of the child.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Its complaints (no higher fd limit for an ordinary user) would fill the tests' output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // As QProcess does: no signal blocked, SIGPIPE back to its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The pointers lead into `args`, which outlives the call. The list must end with a null
    // pointer, and the const_cast is only there to satisfy the function's old signature.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Looks the program up in PATH and returns an error number directly, not through errno.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed above in either case. Left open, it would keep readLine
    // from seeing the end of the pipe when the child dies without printing, and the full time
    // limit would pass.
    if (failed != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    // Both now belong to the caller, who has to reap the process and close the descriptor.
    return std::pair { pid, out[0] };
}

// The first line `fd` gives, without its line break, within `limit`; nothing when the writer
// closed first or the time ran out.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit)
{
    // Fixed once, so that a writer sending a few bytes at a time, or repeated signals, cannot
    // stretch the wait beyond `limit`.
    const auto deadline = Clock::now() + limit;
    std::string line;
    for (;;) {
        // A line may arrive in several reads, so the whole text is searched after each one. Bytes
        // read after the line break are dropped with the buffer.
        if (const auto newline = line.find('\n'); newline != std::string::npos)
            return line.substr(0, newline);
        // Rounded down, so less than one millisecond left counts as no time left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd readable { fd, POLLIN, 0 };
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the writer closed its end; a partial line without a break is then
        // discarded.
        if (got <= 0)
            return std::nullopt;
        line.append(buffer, static_cast<size_t>(got));
    }
}

// The children still in the tree.
std::vector<const FakeElement*> attached(const FakeElement& element)
{
    // Child indexes and counts in the replies refer to this filtered list. With children A, B and
    // C and B detached, index 1 is C and the count is 2. The pointers stay valid only as long as
    // the element's child vector is left alone.
    std::vector<const FakeElement*> children;
    for (const auto& child : element.children)
        if (!child.detached)
            children.push_back(&child);
    return children;
}

} // namespace

FakeAccessibleDesktop::FakeAccessibleDesktop(std::vector<FakeApplication> applications)
{
    for (auto& described : applications) {
        auto application = std::make_unique<Application>();
        // This name puts the root at rootPath, where the registry's GetChildAtIndex sends readers.
        application->root.name = "root";
        application->root.role = roleApplication;
        application->root.children = std::move(described.windows);
        application->described = std::move(described);
        int made = 0;
        // Only now are the windows in their final place. Moving the unique_ptr into applications_
        // afterwards does not move the elements, so the indexed pointers stay good.
        indexPaths(application->byPath, application->parentOf, application->root, made);
        applications_.push_back(std::move(application));
    }
    // Non-blocking because serve() reads it after every poll, including those that some connection
    // or a timeout ended; a blocking read would hang there.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The bus gets its socket in the same directory as its configuration, so fakes with separate
    // directories do not meet.
    QFile config(dir_.filePath("bus.conf"));
    if (config.open(QIODevice::WriteOnly))
        config.write(QString::fromLatin1(busConfig).arg(dir_.path()).toUtf8());
    config.close();
    // A failure is not reported here: address_ then stays empty, and started() returns false.
    startBus();
}

// The order matters: the serving thread polls wakeFd_ and stopBus writes to it, so it may be
// closed only after the thread has been joined.
FakeAccessibleDesktop::~FakeAccessibleDesktop()
{
    stopBus();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool FakeAccessibleDesktop::started() const
{
    std::lock_guard lock(mutex_);
    // startBus sets the address only after the registry and the applications are connected, so
    // having one means that the whole start succeeded.
    return address_.has_value();
}

std::optional<std::string> FakeAccessibleDesktop::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

// Brings back applications that had left, because startBus connects them all. Call counts, askers
// and clients carry over from before. Unique names are given anew, and the address has to be asked
// for again.
bool FakeAccessibleDesktop::restartBus()
{
    stopBus();
    return startBus();
}

// `method` is a key as methodKey makes it: a method's name, or a property's name for a Get.
// Questions to the registry and to the applications are added together.
int FakeAccessibleDesktop::calls(const std::string& method) const
{
    std::lock_guard lock(mutex_);
    const auto found = calls_.find(method);
    return found == calls_.end() ? 0 : found->second;
}

// Asks the bus and waits for the answer on registry_, so it belongs on the serving thread. There
// are three outcomes: owned, not owned, or nothing when the bus did not answer. Callers compare
// with `false`, so that a failed question is not taken for a departure.
std::optional<bool> FakeAccessibleDesktop::onBus(const std::string& name)
{
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(registry_, name.c_str(), &error);
    // Read before the error is freed, as freeing also resets it.
    const bool failed = dbus_error_is_set(&error);
    dbus_error_free(&error);
    return failed ? std::nullopt : std::optional(owned);
}

std::optional<int> FakeAccessibleDesktop::askersStillConnected()
{
    // Shared, not a local captured by reference: onServingThread may give up waiting while the
    // command still runs, and the counter has to outlive this call. An asker known to two
    // applications counts twice. One failed question makes the whole result nothing.
    auto connected = std::make_shared<int>(0);
    const bool asked = onServingThread([this, connected] {
        for (const auto& application : applications_) {
            for (const std::string& asker : application->askers) {
                const auto present = onBus(asker);
                if (!present)
                    return false;
                *connected += *present ? 1 : 0;
            }
        }
        return true;
    });
    return asked ? std::optional(*connected) : std::nullopt;
}

// Takes the element's name without the path prefix. Counts are kept by path alone, so elements of
// the same name in different applications are added together, and "root" also covers the
// registry's desktop.
int FakeAccessibleDesktop::callsOn(const std::string& element) const
{
    std::lock_guard lock(mutex_);
    const auto found = callsByPath_.find(elementPathPrefix + element);
    return found == callsByPath_.end() ? 0 : found->second;
}

int FakeAccessibleDesktop::answersToAskers() const
{
    std::lock_guard lock(mutex_);
    return answersToAskers_;
}

int FakeAccessibleDesktop::answersToDepartedAskers() const
{
    std::lock_guard lock(mutex_);
    return answersToDepartedAskers_;
}

// Nothing until that application has been asked for its bus address. The first time is kept for
// good, also across a restart of the bus.
std::optional<FakeAccessibleDesktop::Clock::time_point> FakeAccessibleDesktop::firstAskedAt(size_t application) const
{
    std::lock_guard lock(mutex_);
    const auto found = firstAskedAt_.find(application);
    return found == firstAskedAt_.end() ? std::nullopt : std::optional(found->second);
}

// Takes an application off the bus and waits until the bus no longer lists it. False for an
// unknown index, for one that has already left, and when the name is still listed at the end. The
// serving thread answers nobody during the wait.
bool FakeAccessibleDesktop::leave(size_t application)
{
    return onServingThread([this, application] {
        if (application >= applications_.size() || applications_[application]->connection == nullptr)
            return false;
        Application& app = *applications_[application];
        // Delayed replies meant for this connection can no longer be sent, and serve() would
        // otherwise use the closed connection when they come due.
        std::erase_if(pending_, [&](const Pending& pending) {
            if (pending.connection != app.connection)
                return false;
            dbus_message_unref(pending.reply);
            return true;
        });
        disconnect(app.connection);
        // Gone once the bus says so: a name it still lists would be asked again.
        for (int look = 0; look < 500 && onBus(app.uniqueName) != false; ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above makes up to 500 looks 10 ms apart, about five seconds plus the questions'
        // own time. Asking once more tells a confirmed departure from a wait that ran out.
        return onBus(app.uniqueName) == false;
    });
}

void FakeAccessibleDesktop::answered(Application& application, const std::string& asker)
{
    // Looked at before the answer goes: once it went, the asker may leave as it should.
    const bool departed = onBus(asker) == false;
    // Touched only on the serving thread, so it needs no lock, unlike the two counts below, which
    // the test reads from its own thread.
    application.clients.insert(asker);
    std::lock_guard lock(mutex_);
    ++answersToAskers_;
    answersToDepartedAskers_ += departed ? 1 : 0;
}

int FakeAccessibleDesktop::totalCalls() const
{
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [method, count] : calls_)
        total += count;
    return total;
}

// On an early return what was already opened stays in the members, and the next stopBus, from a
// restart or the destructor, releases it. The thread starts last, so until then the calling thread
// may use the connections itself.
bool FakeAccessibleDesktop::startBus()
{
    // --nofork keeps the daemon in the process just started, so that the pid can be killed and
    // reaped. --print-address=1 makes it write its address to standard output, which is the pipe.
    const auto daemon = spawnWithOutput({ "dbus-daemon", "--nofork", "--print-address=1",
        "--config-file=" + dir_.filePath("bus.conf").toStdString() });
    if (!daemon)
        return false;
    daemonPid_ = daemon->first;
    daemonOutput_ = daemon->second;
    const auto printed = readLine(daemonOutput_, std::chrono::seconds(5));
    if (!printed)
        return false;
    const std::string address = *printed;

    registry_ = connect(address);
    if (registry_ == nullptr)
        return false;
    DBusError error;
    dbus_error_init(&error);
    // Without DO_NOT_QUEUE a name already taken would put this connection in a queue. The result
    // alone decides, since an error gives -1, so the error's text is dropped.
    const int owned = dbus_bus_request_name(registry_, registryName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return false;
    registryUniqueName_ = dbus_bus_get_unique_name(registry_);
    for (auto& application : applications_) {
        application->connection = connect(address);
        if (application->connection == nullptr)
            return false;
        application->uniqueName = dbus_bus_get_unique_name(application->connection);
    }
    {
        // stopping_ has to be false before the thread starts, because serve() returns as soon as
        // it sees it set. Requests that arrive in between wait in their sockets.
        std::lock_guard lock(mutex_);
        stopping_ = false;
        address_ = address;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Works from any stage of a start, and a second time as well, as each step first checks whether
// there is something to release. Once the thread is joined, pending_ and the connections belong to
// the calling thread.
void FakeAccessibleDesktop::stopBus()
{
    if (thread_.joinable()) {
        {
            // Set before the wake-up: woken first, the thread could find it still false and go
            // back to sleep for good.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    // Replies still waiting for their time are dropped unsent, each giving back the reference its
    // entry held.
    for (auto& pending : pending_)
        dbus_message_unref(pending.reply);
    pending_.clear();
    for (auto& application : applications_)
        disconnect(application->connection);
    disconnect(registry_);
    if (daemonPid_ > 0) {
        ::kill(daemonPid_, SIGKILL);
        // Reaps the killed daemon so that no zombie remains, trying again when a signal interrupts
        // the wait.
        while (::waitpid(daemonPid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        daemonPid_ = -1;
    }
    if (daemonOutput_ >= 0) {
        ::close(daemonOutput_);
        daemonOutput_ = -1;
    }
    std::lock_guard lock(mutex_);
    address_.reset();
}

// Ends the serving thread's poll. An eventfd takes eight-byte writes and adds them up, so several
// wakes before the next read merge into one. Should the write fail because the counter is full,
// the descriptor is already readable.
void FakeAccessibleDesktop::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// Runs `command` on the serving thread and waits for its result. False can mean that the command
// said so, that the bus is not running, or that `limit` passed, in which case the command may
// still run later. Calling this from the serving thread would make it wait for itself.
bool FakeAccessibleDesktop::onServingThread(std::function<bool()> command, std::chrono::seconds limit)
{
    // std::function needs a copyable callable and a promise can only be moved, hence the shared
    // pointer. It also lets a late command set its result after the caller has gone.
    auto promise = std::make_shared<std::promise<bool>>();
    auto result = promise->get_future();
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() || stopping_)
            return false;
        commands_.push_back([promise, command = std::move(command)] { promise->set_value(command()); });
    }
    wake();
    return result.wait_for(limit) == std::future_status::ready && result.get();
}

// Each round polls, runs the commands, answers requests, sends the replies that are due and
// flushes. Commands come before requests, so a change queued by the test is in place for the
// questions read in the same round.
void FakeAccessibleDesktop::serve()
{
    for (;;) {
        // Those still on the bus: an application may leave.
        std::vector<DBusConnection*> connections { registry_ };
        // Runs parallel to `connections`: the same index gives the application behind a
        // connection, and null stands for the registry.
        std::vector<Application*> owners { nullptr };
        for (auto& application : applications_) {
            if (application->connection == nullptr)
                continue;
            connections.push_back(application->connection);
            owners.push_back(application.get());
        }
        // Messages libdbus already read (while flushing, or during a blocking call) wait in
        // its queue, not in the socket: look again at once.
        bool queued = false;
        for (auto* connection : connections)
            queued = queued || dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS;
        // With nothing queued and nothing pending the poll has no time limit and relies on the
        // descriptors, wakeFd_ among them.
        int timeoutMs = queued ? 0 : -1;
        if (!queued && !pending_.empty()) {
            const auto next = std::min_element(pending_.begin(), pending_.end(),
                [](const Pending& a, const Pending& b) { return a.due < b.due; });
            // Rounded up: with 2.3 ms left the poll waits 3 ms. Rounding down would wake it early
            // and spin with a zero timeout until the reply is due. The clamp to 0 matters because
            // a negative timeout would mean waiting forever.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next->due - Clock::now());
            timeoutMs = static_cast<int>(std::max<int64_t>(wait.count(), 0));
        }
        std::vector<pollfd> fds { { wakeFd_, POLLIN, 0 } };
        for (auto* connection : connections) {
            int fd = -1;
            dbus_connection_get_unix_fd(connection, &fd);
            fds.push_back({ fd, POLLIN, 0 });
        }
        ::poll(fds.data(), fds.size(), timeoutMs);
        // Emptied before the commands are taken, never after. A command is queued before its wake,
        // so a wake swallowed here has its command in the swap below, and a later one ends the
        // next poll.
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);

        std::vector<std::function<void()>> commands;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            // Swapped out so that the commands run without the lock, which several of them take
            // themselves.
            commands.swap(commands_);
        }
        for (auto& command : commands)
            command();

        for (size_t i = 0; i < connections.size(); ++i) {
            if (owners[i] != nullptr && owners[i]->connection == nullptr)
                continue; // it left, told by a command above
            // A zero timeout reads and writes what is possible now, so one quiet connection does
            // not hold up the others.
            dbus_connection_read_write(connections[i], 0);
            while (DBusMessage* message = dbus_connection_pop_message(connections[i])) {
                // Signals and other messages from the bus are taken off the queue and dropped;
                // only method calls get an answer.
                if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                    answer(connections[i], owners[i], message);
                dbus_message_unref(message);
            }
        }
        const auto now = Clock::now();
        std::vector<Pending> due;
        std::erase_if(pending_, [&](const Pending& pending) {
            if (pending.due > now)
                return false;
            // The copy takes over the entry's reference to the reply. Replies that come due in the
            // same round go out in the order they were queued.
            due.push_back(pending);
            return true;
        });
        // Sent after the loop over pending_: looking at an asker makes a blocking call, and
        // nothing of pending_ may move meanwhile.
        for (const Pending& pending : due) {
            if (pending.application != nullptr && !pending.asker.empty())
                answered(*pending.application, pending.asker);
            dbus_connection_send(pending.connection, pending.reply, nullptr);
            dbus_message_unref(pending.reply);
        }
        // The poll above waits only for input, so output left in a queue would wake nobody.
        // Applications that left during this round are passed over, as their pointers in
        // `connections` are no longer valid.
        for (size_t i = 0; i < connections.size(); ++i)
            if (owners[i] == nullptr || owners[i]->connection != nullptr)
                dbus_connection_flush(connections[i]);
    }
}

// Counts the request first, so questions that are to fail, wait or stay unanswered are counted
// too. `application` is null for a request to the registry, which keeps the default FakeAnswer.
void FakeAccessibleDesktop::answer(DBusConnection* connection, Application* application, DBusMessage* request)
{
    const std::string method = methodKey(request);
    {
        std::lock_guard lock(mutex_);
        ++calls_[method];
        if (const char* path = dbus_message_get_path(request))
            ++callsByPath_[path];
    }
    FakeAnswer how;
    if (application != nullptr) {
        const char* path = dbus_message_get_path(request);
        const auto element = application->byPath.find(path != nullptr ? path : "");
        // A path that leads to no element has no answers of its own, but the application's still
        // apply to it.
        const FakeAnswers none;
        const auto found = chosenAnswer(element != application->byPath.end() ? element->second->answers : none,
            application->described.answers, method);
        if (found)
            how = *found;
    }
    // The question that wakes an application: its asker is recorded as it comes.
    std::string asker;
    const char* sender = dbus_message_get_sender(request);
    const char* path = dbus_message_get_path(request);
    if (application != nullptr && sender != nullptr && path != nullptr && std::string(path) == rootPath
        && dbus_message_is_method_call(request, "org.a11y.atspi.Application", "GetApplicationBusAddress")) {
        // Done before `how` is acted on, so even an asker that will get no reply is recorded. It
        // joins `clients` only when answered() runs.
        asker = sender;
        application->askers.insert(asker);
        // firstAskedAt_ is keyed by the application's position, the number by which a test names
        // it.
        const auto index = static_cast<size_t>(std::find_if(applications_.begin(), applications_.end(),
            [&](const auto& a) { return a.get() == application; }) - applications_.begin());
        std::lock_guard lock(mutex_);
        firstAskedAt_.try_emplace(index, Clock::now());
    }
    // Nothing is sent at all, so the asker waits until its own time limit.
    if (how.never)
        return;
    // A failing answer does not reach the reply functions, so it leaves their side effects out: a
    // failed CaretOffset question does not use up one of the first unknown replies.
    DBusMessage* reply = how.fails ? errorReply(request, DBUS_ERROR_FAILED)
        : application != nullptr   ? applicationReply(*application, request)
                                   : registryReply(request);
    if (reply == nullptr)
        reply = errorReply(request, DBUS_ERROR_UNKNOWN_METHOD);
    // The reply is already built, so it shows the element as it was when asked, not as it is when
    // the delay ends. For a bus address question, answered() runs only when the reply is sent.
    if (how.delay.count() > 0) {
        pending_.push_back({ Clock::now() + how.delay, connection, reply, application, asker });
        return;
    }
    if (!asker.empty())
        answered(*application, asker);
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
}

// Answers as the registry and as the desktop at its root path. Returning null means that the
// method is unknown, and answer() turns it into that error.
DBusMessage* FakeAccessibleDesktop::registryReply(DBusMessage* request)
{
    const std::string path = dbus_message_get_path(request) != nullptr ? dbus_message_get_path(request) : "";
    if (path == registryPath) {
        // The events the reader asks for: any registration succeeds, none is remembered.
        if (dbus_message_is_method_call(request, registryName, "RegisterEvent")
            || dbus_message_is_method_call(request, registryName, "DeregisterEvent"))
            return dbus_message_new_method_return(request);
        if (dbus_message_is_method_call(request, registryName, "GetRegisteredEvents")) {
            DBusMessage* reply = dbus_message_new_method_return(request);
            DBusMessageIter iter;
            DBusMessageIter array;
            dbus_message_iter_init_append(reply, &iter);
            // No entry is appended, but the array still has to carry its element type.
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ss)", &array);
            dbus_message_iter_close_container(&iter, &array);
            return reply;
        }
        return nullptr;
    }
    if (path != rootPath)
        return errorReply(request, DBUS_ERROR_UNKNOWN_OBJECT);
    // The desktop, whose children are the applications still on the bus.
    std::vector<const Application*> present;
    // Indexes count only the applications still connected: when the first leaves, the second moves
    // from index 1 to 0.
    for (const auto& application : applications_)
        if (application->connection != nullptr)
            present.push_back(application.get());
    if (const auto property = propertyAsked(request))
        return *property == std::pair<std::string, std::string> { accessibleInterface, "ChildCount" }
            ? variantIntReply(request, static_cast<int32_t>(present.size()))
            : errorReply(request, DBUS_ERROR_UNKNOWN_PROPERTY);
    if (dbus_message_is_method_call(request, accessibleInterface, "GetChildAtIndex")) {
        const auto i = intArgument(request, 0);
        if (!i || *i < 0 || static_cast<size_t>(*i) >= present.size())
            return errorReply(request, DBUS_ERROR_INVALID_ARGS);
        return objectReply(request, present[static_cast<size_t>(*i)]->uniqueName, rootPath);
    }
    // The desktop has no states, which still makes a reply of two zero words.
    if (dbus_message_is_method_call(request, accessibleInterface, "GetState"))
        return statesReply(request, {});
    if (dbus_message_is_method_call(request, accessibleInterface, "GetRole"))
        return uintReply(request, roleDesktopFrame);
    if (dbus_message_is_method_call(request, accessibleInterface, "GetInterfaces"))
        return stringsReply(request, { accessibleInterface });
    return nullptr;
}

// Looks the element up by path and answers for it. A detached element is still found, so a reader
// holding an old reference gets replies. Null means an unknown method, as in registryReply.
DBusMessage* FakeAccessibleDesktop::applicationReply(Application& application, DBusMessage* request)
{
    const char* path = dbus_message_get_path(request);
    const auto found = application.byPath.find(path != nullptr ? path : "");
    if (found == application.byPath.end())
        return errorReply(request, DBUS_ERROR_UNKNOWN_OBJECT);
    const FakeElement& element = *found->second;
    std::lock_guard lock(mutex_); // the states and the caret change under the test's hand

    if (const auto property = propertyAsked(request)) {
        // A childCount set by the test overrides the real number, so the count can differ from
        // what GetChildAtIndex will hand out.
        if (*property == std::pair<std::string, std::string> { accessibleInterface, "ChildCount" })
            return variantIntReply(request, element.childCount.value_or(static_cast<int32_t>(attached(element).size())));
        if (*property == std::pair<std::string, std::string> { accessibleInterface, "Parent" }) {
            // Three cases: a detached element names the null path on its own connection, the
            // application's root names the registry's desktop, and any other element names its
            // parent's path.
            const auto parent = application.parentOf.find(found->first);
            if (element.detached || parent == application.parentOf.end())
                return variantObjectReply(request, element.detached ? application.uniqueName : registryName,
                    element.detached ? atspiProtocol::nullPath : rootPath);
            return variantObjectReply(request, application.uniqueName, parent->second);
        }
        // The count is compared before it goes up. With caretUnknownFirstAsks at 2, the first two
        // questions get -1 and the third gets the caret.
        if (element.text && *property == std::pair<std::string, std::string> { textInterface, "CaretOffset" })
            return variantIntReply(request, application.caretAsks[found->first]++ < element.caretUnknownFirstAsks ? -1 : element.caret);
        if (element.text && *property == std::pair<std::string, std::string> { textInterface, "CharacterCount" })
            return variantIntReply(request, static_cast<int32_t>(codePoints(*element.text).size()));
        if (found->first == rootPath
            && *property == std::pair<std::string, std::string> { "org.a11y.atspi.Application", "ToolkitName" })
            return variantStringReply(request, application.described.toolkit);
        return errorReply(request, DBUS_ERROR_UNKNOWN_PROPERTY);
    }
    if (dbus_message_is_method_call(request, accessibleInterface, "GetChildAtIndex")) {
        const auto i = intArgument(request, 0);
        const auto children = attached(element);
        if (!i || *i < 0 || static_cast<size_t>(*i) >= children.size())
            return errorReply(request, DBUS_ERROR_INVALID_ARGS);
        return objectReply(request, application.uniqueName, elementPathPrefix + children[static_cast<size_t>(*i)]->name);
    }
    if (dbus_message_is_method_call(request, accessibleInterface, "GetState")) {
        // Until the application has answered its first bus address question, the active state is
        // left out of the reply for each of its elements. The stored states stay as they are, so
        // later questions show it.
        if (application.described.activeOnceAskedForItsBus && application.clients.empty()) {
            std::vector<uint32_t> states = element.states;
            std::erase(states, atspiProtocol::stateActive);
            return statesReply(request, states);
        }
        return statesReply(request, element.states);
    }
    if (dbus_message_is_method_call(request, "org.a11y.atspi.Application", "GetApplicationBusAddress")
        && found->first == rootPath) {
        return stringReply(request, "unix:path=" + dir_.filePath("application-bus").toStdString());
    }
    if (dbus_message_is_method_call(request, accessibleInterface, "GetRole"))
        return uintReply(request, element.role);
    if (application.described.collection && dbus_message_is_method_call(request, "org.a11y.atspi.Collection", "GetMatches")) {
        // The rule, the order, then how many at most (0: all).
        const int32_t most = intArgument(request, 2).value_or(0);
        std::vector<std::string> paths;
        // Goes depth first through the attached descendants, each parent before its children, and
        // collects the focused ones. The rule in the request is not read. The element asked is not
        // tested itself, and a detached child hides everything below it. With a limit of 1 the
        // walk stops after the first focused element.
        const std::function<void(const FakeElement&)> collect = [&](const FakeElement& parent) {
            for (const FakeElement* child : attached(parent)) {
                if (most > 0 && paths.size() >= static_cast<size_t>(most))
                    return;
                if (std::find(child->states.begin(), child->states.end(), atspiProtocol::stateFocused) != child->states.end())
                    paths.push_back(elementPathPrefix + child->name);
                collect(*child);
            }
        };
        collect(element);
        return objectsReply(request, application.uniqueName, paths);
    }
    if (dbus_message_is_method_call(request, accessibleInterface, "GetInterfaces")) {
        std::vector<std::string> interfaces { accessibleInterface };
        if (element.text)
            interfaces.push_back(textInterface);
        return stringsReply(request, interfaces);
    }
    // From here on the methods belong to the Text interface, which an element without text does
    // not offer.
    if (!element.text)
        return nullptr;
    if (dbus_message_is_method_call(request, textInterface, "GetNSelections"))
        return intsReply(request, { element.selection ? 1 : 0 });
    if (dbus_message_is_method_call(request, textInterface, "GetSelection")) {
        // There is at most one selection, so only number 0 exists; a missing argument compares
        // unequal to 0 and is refused as well.
        if (!element.selection || intArgument(request, 0) != 0)
            return errorReply(request, DBUS_ERROR_INVALID_ARGS);
        return intsReply(request, { element.selection->first, element.selection->second });
    }
    if (dbus_message_is_method_call(request, textInterface, "GetText")) {
        const auto start = intArgument(request, 0);
        const auto end = intArgument(request, 1);
        if (!start || !end)
            return errorReply(request, DBUS_ERROR_INVALID_ARGS);
        const std::u32string text = codePoints(*element.text);
        const auto size = static_cast<int32_t>(text.size());
        // As toolkits do: an end of -1 means the end of the text, and the range is clamped.
        const int32_t from = std::clamp(*start, 0, size);
        // Clamped from `from` upwards, so the length below cannot be negative. In "hello", (1, 3)
        // gives "el", (1, -1) gives "ello" and (4, 2) gives an empty string.
        const int32_t to = *end < 0 ? size : std::clamp(*end, from, size);
        // Ignores the end that was asked for: (0, 2) in "hello" returns "hello and more", for
        // testing readers against replies longer than requested.
        if (application.described.overlongText)
            return stringReply(request, utf8(text.substr(static_cast<size_t>(from))) + " and more");
        return stringReply(request, utf8(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
    }
    return nullptr;
}

bool FakeAccessibleDesktop::sendEvent(Application& application, const std::string& path, const char* interface,
    const char* member, const char* kind, int32_t detail, bool waitForBus)
{
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), interface, member);
    DBusMessageIter iter;
    DBusMessageIter properties;
    dbus_message_iter_init_append(signal, &iter);
    // AT-SPI events have the signature "siiva{sv}": the kind, two integers, a variant and a
    // property map. Only the kind and the first integer vary here; the others are fixed fillers
    // that keep the shape readers expect.
    appendString(iter, kind);
    appendInt(iter, detail);
    appendInt(iter, 0);
    appendVariantInt(iter, 0);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &properties);
    dbus_message_iter_close_container(&iter, &properties);
    const bool sent = dbus_connection_send(application.connection, signal, nullptr);
    dbus_message_unref(signal);
    if (!sent)
        return false;
    if (!waitForBus)
        return true;
    // The bus handles one connection's messages in order: once it answers a call made after
    // the event, it has passed the event on to everyone listening.
    DBusError error;
    dbus_error_init(&error);
    char* id = dbus_bus_get_id(application.connection, &error);
    dbus_error_free(&error);
    dbus_free(id);
    return id != nullptr;
}

// Changes the stored state first and sends the event afterwards, so a reader that asks as soon as
// it hears the event already gets the new state. The event goes out even when the state was that
// way before.
bool FakeAccessibleDesktop::changeState(size_t application, const std::string& element, uint32_t state, bool on,
    const char* interface, const char* member, const char* kind, int32_t detail)
{
    // The three char pointers are copied, not the text they lead to. They must outlive the
    // command, which may run after the caller gave up, so string literals are passed.
    return onServingThread([=, this] {
        if (application >= applications_.size())
            return false;
        Application& app = *applications_[application];
        const auto found = app.byPath.find(elementPathPrefix + element);
        if (found == app.byPath.end())
            return false;
        {
            // Released before sendEvent, which can wait for the bus; the test's thread would be
            // held up for that long on its counters.
            std::lock_guard lock(mutex_);
            setState(found->second->states, state, on);
        }
        return sendEvent(app, found->first, interface, member, kind, detail);
    });
}

bool FakeAccessibleDesktop::setFocused(size_t application, const std::string& element, bool focused)
{
    return changeState(application, element, atspiProtocol::stateFocused, focused, "org.a11y.atspi.Event.Object",
        "StateChanged", "focused", focused ? 1 : 0);
}

// Window events tell the two cases apart by the signal's name, so the kind is empty and the detail
// 0, unlike the focus event, which carries 1 or 0.
bool FakeAccessibleDesktop::setActive(size_t application, const std::string& window, bool active)
{
    return changeState(application, window, atspiProtocol::stateActive, active, "org.a11y.atspi.Event.Window",
        active ? "Activate" : "Deactivate", "", 0);
}

// Applies `change` to an element without any event, so a reader finds out only by asking. It runs
// between requests, so no reply shows a half-made change. `change` is called with mutex_ held and
// must leave the element's name and children alone, because the path index depends on them.
bool FakeAccessibleDesktop::changeSilently(
    size_t application, const std::string& element, std::function<void(FakeElement&)> change)
{
    return onServingThread([=, this] {
        if (application >= applications_.size())
            return false;
        const auto found = applications_[application]->byPath.find(elementPathPrefix + element);
        if (found == applications_[application]->byPath.end())
            return false;
        std::lock_guard lock(mutex_);
        change(*found->second);
        return true;
    });
}

// The element vanishes from its parent's children and names the null path as its parent, but still
// answers at its own path. Its own children are untouched, and passing false puts it back.
bool FakeAccessibleDesktop::setDetached(size_t application, const std::string& element, bool detached)
{
    return changeSilently(application, element, [detached](FakeElement& e) { e.detached = detached; });
}

// Replaces the element's whole set of answers. With an empty set, the application's answers apply
// again.
bool FakeAccessibleDesktop::setAnswers(size_t application, const std::string& element, FakeAnswers answers)
{
    return changeSilently(application, element, [answers](FakeElement& e) { e.answers = answers; });
}

bool FakeAccessibleDesktop::setStateSilently(size_t application, const std::string& element, uint32_t state, bool on)
{
    return changeSilently(application, element, [state, on](FakeElement& e) { setState(e.states, state, on); });
}

// Sends `count` focus events that alternate between gained and lost, without touching the stored
// states. No request is answered until the flood is out, which is why the time limit is longer.
bool FakeAccessibleDesktop::announceFocus(size_t application, const std::string& element, int count, bool lastGained)
{
    return onServingThread([=, this] {
        if (application >= applications_.size() || count < 1)
            return false;
        Application& app = *applications_[application];
        const std::string path = elementPathPrefix + element;
        if (!app.byPath.contains(path))
            return false;
        for (int i = count - 1; i >= 0; --i) {
            // Counts down so that the last event, at i = 0, is the one `lastGained` asks for. With
            // a count of 3 and lastGained true the order is gained, lost, gained. Only that last
            // event may wait for the bus.
            const bool gained = (i % 2 == 0) == lastGained;
            if (!sendEvent(app, path, "org.a11y.atspi.Event.Object", "StateChanged", "focused", gained ? 1 : 0, i == 0))
                return false;
            // Written out as they go, as a busy application's are: libdbus would otherwise hold
            // the whole flood in its own queue.
            if (i % 256 == 0)
                dbus_connection_flush(app.connection);
        }
        return true;
    }, std::chrono::seconds(120));
}

// Adds up the bytes the daemon still holds for connections other than the fake's own, which shows
// whether a reader keeps up with its events. Zero means that nothing is waiting; an empty result
// means that the bus could not be asked.
std::optional<int64_t> FakeAccessibleDesktop::bytesQueuedForOthers() const
{
    const auto address = this->address();
    if (!address)
        return std::nullopt;
    // A connection of its own: the serving thread's are busy answering.
    DBusConnection* connection = connect(*address);
    if (connection == nullptr)
        return std::nullopt;
    std::set<std::string> ours { dbus_bus_get_unique_name(connection) };
    ours.insert(registryUniqueName_);
    for (const auto& application : applications_)
        ours.insert(application->uniqueName);
    // Sends one call to the bus daemon, with an optional name as its argument, and waits up to
    // five seconds. Returns null on an error reply or a timeout; otherwise the caller must unref
    // the reply.
    const auto ask = [&](const char* interface, const char* method, const char* name) -> DBusMessage* {
        DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, interface, method);
        if (name != nullptr)
            dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, &error);
        dbus_error_free(&error);
        dbus_message_unref(call);
        return reply;
    };
    std::optional<int64_t> total;
    if (DBusMessage* names = ask(DBUS_INTERFACE_DBUS, "ListNames", nullptr)) {
        char** list = nullptr;
        int count = 0;
        DBusError error;
        dbus_error_init(&error);
        if (dbus_message_get_args(names, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, &count, DBUS_TYPE_INVALID)) {
            // Set only once the list of names has been read, so a failed question is not reported
            // as zero bytes.
            total = 0;
            for (int i = 0; i < count && total; ++i) {
                const std::string name = list[i];
                // Unique names begin with a colon. Well-known names are skipped because their
                // owner is already listed under its unique one and would be counted twice.
                if (name.front() != ':' || ours.contains(name))
                    continue;
                DBusMessage* stats = ask("org.freedesktop.DBus.Debug.Stats", "GetConnectionStats", name.c_str());
                // One connection without figures, for instance because it left after the names
                // were listed, makes the whole sum unknown and ends the loop.
                if (stats == nullptr) {
                    total.reset();
                    break;
                }
                // a{sv}: the entry OutgoingBytes, a uint32.
                DBusMessageIter iter;
                DBusMessageIter entries;
                dbus_message_iter_init(stats, &iter);
                dbus_message_iter_recurse(&iter, &entries);
                // The type becomes invalid after the last entry, which ends the walk. Each value
                // sits in a variant, so it takes a second recursion to reach the number.
                while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
                    DBusMessageIter entry;
                    DBusMessageIter value;
                    const char* key = nullptr;
                    dbus_message_iter_recurse(&entries, &entry);
                    dbus_message_iter_get_basic(&entry, &key);
                    dbus_message_iter_next(&entry);
                    dbus_message_iter_recurse(&entry, &value);
                    if (std::string(key) == "OutgoingBytes" && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32) {
                        dbus_uint32_t bytes = 0;
                        dbus_message_iter_get_basic(&value, &bytes);
                        *total += bytes;
                    }
                    dbus_message_iter_next(&entries);
                }
                dbus_message_unref(stats);
            }
            dbus_free_string_array(list);
        }
        dbus_error_free(&error);
        dbus_message_unref(names);
    }
    // Reached on each path once the connection is open, also when a question failed.
    disconnect(connection);
    return total;
}

} // namespace sayloft::testing
