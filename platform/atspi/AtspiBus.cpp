#include "platform/atspi/AtspiBus.h"

#include <dbus/dbus.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace sayloft {
namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* applicationInterface = "org.a11y.atspi.Application";
constexpr const char* objectEventInterface = "org.a11y.atspi.Event.Object";

using Message = AtspiBus::Message;

// Sends `call` and waits for its answer; null on an error answer, a timeout or a lost bus.
// `unanswered`, when given, tells whether the call ran out of its time without an answer.
Message callBlocking(DBusConnection* connection, Message call, int timeoutMs, bool* unanswered = nullptr)
{
    if (!call)
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call.get(), timeoutMs, &error);
    if (unanswered)
        *unanswered = reply == nullptr && dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
    dbus_error_free(&error);
    return Message(reply);
}

Message methodCall(const AtspiObject& object, const char* interface, const char* method)
{
    // libdbus aborts on an invalid name or path: an application's answer must not reach it so.
    if (!dbus_validate_bus_name(object.bus.c_str(), nullptr) || !dbus_validate_path(object.path.c_str(), nullptr))
        return nullptr;
    return Message(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method));
}

// The reply's first argument, entered when it is a variant (a property's value).
bool firstArgument(DBusMessage* reply, DBusMessageIter& iter)
{
    if (reply == nullptr || !dbus_message_iter_init(reply, &iter))
        return false;
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&iter, &inner);
        iter = inner;
    }
    return true;
}

std::optional<int32_t> readInt(DBusMessageIter& iter)
{
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INT32)
        return std::nullopt;
    dbus_int32_t value = 0;
    dbus_message_iter_get_basic(&iter, &value);
    return value;
}

std::optional<uint32_t> readUint(DBusMessageIter& iter)
{
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32)
        return std::nullopt;
    dbus_uint32_t value = 0;
    dbus_message_iter_get_basic(&iter, &value);
    return value;
}

std::optional<std::string> readString(DBusMessageIter& iter, int type = DBUS_TYPE_STRING)
{
    if (dbus_message_iter_get_arg_type(&iter) != type)
        return std::nullopt;
    const char* value = nullptr;
    dbus_message_iter_get_basic(&iter, &value);
    return std::string(value != nullptr ? value : "");
}

// An element reference: a (bus name, object path) structure.
std::optional<AtspiObject> readObject(DBusMessageIter& iter)
{
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter fields;
    dbus_message_iter_recurse(&iter, &fields);
    auto bus = readString(fields);
    if (!bus || !dbus_message_iter_next(&fields))
        return std::nullopt;
    auto path = readString(fields, DBUS_TYPE_OBJECT_PATH);
    if (!path)
        return std::nullopt;
    return AtspiObject { std::move(*bus), std::move(*path) };
}

template <typename T, typename Read>
std::optional<std::vector<T>> readArray(DBusMessageIter& iter, int elementType, Read read)
{
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY || dbus_message_iter_get_element_type(&iter) != elementType)
        return std::nullopt;
    DBusMessageIter elements;
    dbus_message_iter_recurse(&iter, &elements);
    std::vector<T> values;
    while (dbus_message_iter_get_arg_type(&elements) != DBUS_TYPE_INVALID) {
        auto value = read(elements);
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
        dbus_message_iter_next(&elements);
    }
    return values;
}

// Connects to the bus at `address` and says hello, both within `timeoutMs` (libdbus's own
// registration would wait 25 s on a bus that does not answer); null when that fails.
DBusConnection* openRegistered(const char* address, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto msLeft = [&until] {
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    };
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address, &error);
    dbus_error_free(&error);
    if (connection == nullptr)
        return nullptr;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // A blocking call on a connection still authenticating waits for the authentication with no
    // time limit: a socket that takes the connection and never answers would hold us for good.
    while (!dbus_connection_get_is_authenticated(connection) && dbus_connection_get_is_connected(connection)
        && msLeft() > 0)
        dbus_connection_read_write(connection, msLeft());
    Message reply;
    if (dbus_connection_get_is_authenticated(connection) && msLeft() > 0)
        reply = callBlocking(connection,
            Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello")),
            msLeft());
    DBusMessageIter iter;
    const auto name = firstArgument(reply.get(), iter) ? readString(iter) : std::nullopt;
    if (!name || !dbus_bus_set_unique_name(connection, name->c_str())) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    return connection;
}

// The bus's AddMatch for `rule`, to send.
Message addMatch(const std::string& rule)
{
    const char* text = rule.c_str();
    Message match(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch"));
    if (match && !dbus_message_append_args(match.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return nullptr;
    return match;
}

// The bus's announcement that a connection left it (NameOwnerChanged, owner now none): the
// connection named `name`, or any.
std::string departureRule(const std::string& name = {})
{
    return "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS "',member='NameOwnerChanged',"
        + (name.empty() ? std::string() : "arg0='" + name + "',") + "arg2=''";
}

} // namespace

void AtspiBus::MessageUnref::operator()(DBusMessage* message) const { dbus_message_unref(message); }

bool atspiProtocol::hasState(const std::vector<uint32_t>& words, uint32_t state)
{
    const size_t word = state / 32;
    return word < words.size() && (words[word] & (1u << (state % 32))) != 0;
}

std::optional<std::string> AtspiBus::askSessionBus(const std::string& sessionAddress, int timeoutMs)
{
    // A private connection: the session connection Qt or GLib may share is not ours to block on.
    DBusConnection* connection = openRegistered(sessionAddress.c_str(), timeoutMs);
    if (connection == nullptr)
        return std::nullopt;
    Message reply = callBlocking(connection,
        Message(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")),
        timeoutMs);
    std::optional<std::string> address;
    DBusMessageIter iter;
    if (firstArgument(reply.get(), iter))
        address = readString(iter);
    reply.reset();
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    if (address && address->empty())
        return std::nullopt;
    return address;
}

std::unique_ptr<AtspiBus> AtspiBus::open(const std::string& address, int setupTimeoutMs, int callTimeoutMs)
{
    DBusConnection* connection = openRegistered(address.c_str(), setupTimeoutMs);
    if (connection == nullptr)
        return nullptr;
    std::unique_ptr<AtspiBus> bus(new AtspiBus(connection, address, callTimeoutMs));
    bus->listenForFocus(setupTimeoutMs);
    return bus;
}

void AtspiBus::listenForFocus(int timeoutMs)
{
    // The bus routes to us the focus announcements a toolkit sends with no listener registered
    // (GTK 4 does; GTK 3, Qt and Chromium send them only once one is). Nothing is registered with
    // the registry: a registered listener turns on Qt's relay of every key press to the registry,
    // which then holds up typing in every Qt application. A refused rule costs only speed: the
    // reader then searches for the focus.
    // The bus's word that a connection left tells which applications to forget; without it
    // they are forgotten only to make room.
    for (const std::string& rule :
        { std::string("type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'"),
            departureRule() }) {
        if (Message match = addMatch(rule))
            callBlocking(connection_, std::move(match), timeoutMs);
    }
}

AtspiBus::AtspiBus(DBusConnection* connection, std::string address, int callTimeoutMs)
    : connection_(connection), address_(std::move(address)), callTimeoutMs_(callTimeoutMs)
{
}

AtspiBus::~AtspiBus()
{
    for (const OpenWake& wake : openWakes_) {
        dbus_connection_close(wake.connection);
        dbus_connection_unref(wake.connection);
    }
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

Message AtspiBus::call(Message request)
{
    int timeoutMs = callTimeoutMs_;
    if (deadline_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        timeoutMs = static_cast<int>(std::min<int64_t>(left, timeoutMs));
    }
    ++calls_;
    bool unanswered = false;
    Message reply = callBlocking(connection_, std::move(request), timeoutMs, &unanswered);
    if (unanswered)
        ++unanswered_;
    return reply;
}


AtspiObject AtspiBus::desktop() { return { "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root" }; }

namespace {

// Properties.Get(interface, name) on `object`.
Message propertyCall(const AtspiObject& object, const char* interface, const char* name)
{
    Message call = methodCall(object, DBUS_INTERFACE_PROPERTIES, "Get");
    if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return nullptr;
    return call;
}

Message withInt(Message call, int32_t value)
{
    const dbus_int32_t argument = value;
    if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &argument, DBUS_TYPE_INVALID))
        return nullptr;
    return call;
}

} // namespace

std::optional<int32_t> AtspiBus::childCount(const AtspiObject& object)
{
    Message reply = call(propertyCall(object, accessibleInterface, "ChildCount"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readInt(iter) : std::nullopt;
}

std::optional<AtspiObject> AtspiBus::childAt(const AtspiObject& object, int32_t index)
{
    Message reply = call(withInt(methodCall(object, accessibleInterface, "GetChildAtIndex"), index));
    DBusMessageIter iter;
    auto child = firstArgument(reply.get(), iter) ? readObject(iter) : std::nullopt;
    if (child && child->path == atspiProtocol::nullPath)
        return std::nullopt;
    return child;
}

std::optional<uint32_t> AtspiBus::processOf(const std::string& busName)
{
    if (!dbus_validate_bus_name(busName.c_str(), nullptr))
        return std::nullopt;
    Message request(
        dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetConnectionUnixProcessID"));
    const char* name = busName.c_str();
    if (request && !dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        request.reset();
    Message reply = call(std::move(request));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readUint(iter) : std::nullopt;
}

std::optional<AtspiObject> AtspiBus::parent(const AtspiObject& object)
{
    Message reply = call(propertyCall(object, accessibleInterface, "Parent"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readObject(iter) : std::nullopt;
}

std::optional<std::vector<uint32_t>> AtspiBus::states(const AtspiObject& object)
{
    Message reply = call(methodCall(object, accessibleInterface, "GetState"));
    DBusMessageIter iter;
    if (!firstArgument(reply.get(), iter))
        return std::nullopt;
    return readArray<uint32_t>(iter, DBUS_TYPE_UINT32, readUint);
}

std::optional<uint32_t> AtspiBus::role(const AtspiObject& object)
{
    Message reply = call(methodCall(object, accessibleInterface, "GetRole"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readUint(iter) : std::nullopt;
}

std::optional<std::vector<std::string>> AtspiBus::interfaces(const AtspiObject& object)
{
    Message reply = call(methodCall(object, accessibleInterface, "GetInterfaces"));
    DBusMessageIter iter;
    if (!firstArgument(reply.get(), iter))
        return std::nullopt;
    return readArray<std::string>(iter, DBUS_TYPE_STRING, [](DBusMessageIter& i) { return readString(i); });
}

namespace {

// Appends an empty array of `signature` elements.
void appendEmptyArray(DBusMessageIter& iter, const char* signature)
{
    DBusMessageIter array;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, signature, &array);
    dbus_message_iter_close_container(&iter, &array);
}

// Collection.GetMatches on `root` for the elements holding the keyboard focus: a match rule
// (states, attributes, roles, interfaces, each with how it matches, and whether to invert) that
// asks for every one of the states given (FOCUSED) and for nothing else, in the tree's order.
Message focusedMatchesCall(const AtspiObject& root, int32_t most)
{
    constexpr dbus_int32_t matchAll = 1;
    constexpr dbus_uint32_t sortCanonical = 1;
    Message request = methodCall(root, "org.a11y.atspi.Collection", "GetMatches");
    if (!request)
        return nullptr;
    DBusMessageIter iter;
    DBusMessageIter rule;
    DBusMessageIter states;
    dbus_message_iter_init_append(request.get(), &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &rule);
    dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32_AS_STRING, &states);
    dbus_int32_t words[2] = {};
    words[atspiProtocol::stateFocused / 32] = static_cast<dbus_int32_t>(1u << (atspiProtocol::stateFocused % 32));
    for (dbus_int32_t word : words)
        dbus_message_iter_append_basic(&states, DBUS_TYPE_INT32, &word);
    dbus_message_iter_close_container(&rule, &states);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, "{ss}");
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, DBUS_TYPE_INT32_AS_STRING);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, DBUS_TYPE_STRING_AS_STRING);
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    const dbus_bool_t invert = FALSE;
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert);
    dbus_message_iter_close_container(&iter, &rule);
    const dbus_bool_t traverse = TRUE;
    if (!dbus_message_append_args(request.get(), DBUS_TYPE_UINT32, &sortCanonical, DBUS_TYPE_INT32, &most,
            DBUS_TYPE_BOOLEAN, &traverse, DBUS_TYPE_INVALID))
        return nullptr;
    return request;
}

} // namespace

std::optional<std::vector<AtspiObject>> AtspiBus::focusedWithin(const AtspiObject& root, int32_t most)
{
    if (!hasCollection(root.bus))
        return std::nullopt;
    const uint64_t unansweredBefore = unanswered_;
    Message request = focusedMatchesCall(root, most);
    const bool sent = request != nullptr && !pastDeadline();
    Message reply = call(std::move(request));
    DBusMessageIter iter;
    if (!firstArgument(reply.get(), iter)) {
        // An error answer, not a call cut short or left unanswered: the application cannot.
        if (sent && unanswered_ == unansweredBefore && !pastDeadline())
            withoutCollection_.set(root.bus, true);
        return std::nullopt;
    }
    auto found = readArray<AtspiObject>(iter, DBUS_TYPE_STRUCT, readObject);
    if (found && found->size() > static_cast<size_t>(most))
        found->resize(static_cast<size_t>(most));
    return found;
}

namespace {

// How long one look at a question's connection waits while its answer is awaited: the caller's
// `yielding` is asked this often.
constexpr int wakeWaitSliceMs = 10;

// Sends `message` on `connection` without waiting for its answer.
bool sendOnly(DBusConnection* connection, Message message, dbus_uint32_t* serial = nullptr)
{
    return message && dbus_connection_send(connection, message.get(), serial);
}

// The name that left the bus, where `message` tells of one.
std::optional<std::string> departure(DBusMessage* message)
{
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged"))
        return std::nullopt;
    const char* sender = dbus_message_get_sender(message);
    if (sender == nullptr || std::strcmp(sender, DBUS_SERVICE_DBUS) != 0)
        return std::nullopt;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    DBusError error;
    dbus_error_init(&error);
    const bool read = dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
        DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!read || *newOwner != '\0')
        return std::nullopt;
    return std::string(name);
}

} // namespace

bool AtspiBus::askToWake(const AtspiObject& application, int waitMs)
{
    if (woken_.contains(application.bus))
        return false;
    if (openWakes_.size() >= maxOpenWakes)
        settleWakes();
    if (openWakes_.size() >= maxOpenWakes)
        return false;
    Message request = methodCall(AtspiObject { application.bus, atspiProtocol::rootPath }, applicationInterface,
        "GetApplicationBusAddress");
    if (!request)
        return false;
    ++calls_;
    // The address is not used: everything is asked over the shared bus. A question that could not
    // go out (a busy bus slow to take the connection) is asked another time.
    DBusConnection* asking = openRegistered(address_.c_str(), std::min(waitMs, callTimeoutMs_));
    if (asking == nullptr)
        return false;
    // The match goes first: the bus takes a connection's messages in order, so an application
    // that leaves after it was asked is told of, and one gone before answers the bus's error.
    dbus_uint32_t serial = 0;
    if (!sendOnly(asking, addMatch(departureRule(application.bus))) || !sendOnly(asking, std::move(request), &serial)) {
        dbus_connection_close(asking);
        dbus_connection_unref(asking);
        return false;
    }
    dbus_connection_flush(asking);
    woken_.set(application.bus, Clock::now() + std::chrono::milliseconds(waitMs));
    openWakes_.push_back(OpenWake { application.bus, asking, serial });
    return true;
}

bool AtspiBus::wakeWaited(const AtspiObject& application) const
{
    const Clock::time_point* until = woken_.find(application.bus);
    return until != nullptr && Clock::now() >= *until;
}

bool AtspiBus::awaitWake(const AtspiObject& application, const std::function<bool()>& yielding)
{
    const auto open = [&] {
        return std::find_if(openWakes_.begin(), openWakes_.end(),
            [&](const OpenWake& wake) { return wake.application == application.bus; });
    };
    for (;;) {
        const auto wake = open();
        if (wake != openWakes_.end() && settled(*wake)) {
            openWakes_.erase(wake);
            return true;
        }
        // The question's own deadline, set when it was asked, is the only one: a caller that may
        // not wait that long does not ask.
        if (wake == openWakes_.end() || wakeWaited(application))
            return true;
        if (yielding && yielding())
            return false; // the question stays open: settled later (settleWakes)
        dbus_connection_read_write(wake->connection, wakeWaitSliceMs);
    }
}

bool AtspiBus::settled(OpenWake& wake)
{
    dbus_connection_read_write(wake.connection, 0);
    bool done = !dbus_connection_get_is_connected(wake.connection);
    while (Message message { dbus_connection_pop_message(wake.connection) }) {
        if (dbus_message_get_reply_serial(message.get()) == wake.serial) {
            // The bus gives up on the answer after its own timeout (minutes), and the application
            // may still take the question after that: only its leaving ends the wait then.
            const char* sender = dbus_message_get_sender(message.get());
            const bool busGaveUp = dbus_message_is_error(message.get(), DBUS_ERROR_NO_REPLY) && sender != nullptr
                && std::strcmp(sender, DBUS_SERVICE_DBUS) == 0;
            done = done || !busGaveUp;
        } else if (departure(message.get()) == wake.application) {
            done = true;
        }
    }
    if (!done)
        return false;
    dbus_connection_close(wake.connection);
    dbus_connection_unref(wake.connection);
    wake.connection = nullptr;
    // Answered: nothing more to wait for. A name forgotten meanwhile (it left) stays forgotten.
    if (const Clock::time_point* until = woken_.find(wake.application); until != nullptr && *until > Clock::now())
        woken_.set(wake.application, Clock::now());
    return true;
}

void AtspiBus::settleWakes()
{
    std::erase_if(openWakes_, [this](OpenWake& wake) { return settled(wake); });
}

std::vector<int> AtspiBus::openWakeDescriptors() const
{
    std::vector<int> descriptors;
    for (const OpenWake& wake : openWakes_) {
        int fd = -1;
        if (dbus_connection_get_unix_fd(wake.connection, &fd))
            descriptors.push_back(fd);
    }
    return descriptors;
}

std::optional<int32_t> AtspiBus::caretOffset(const AtspiObject& object)
{
    Message reply = call(propertyCall(object, textInterface, "CaretOffset"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readInt(iter) : std::nullopt;
}

std::optional<int32_t> AtspiBus::characterCount(const AtspiObject& object)
{
    Message reply = call(propertyCall(object, textInterface, "CharacterCount"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readInt(iter) : std::nullopt;
}

std::optional<std::string> AtspiBus::toolkitName(const std::string& busName)
{
    Message reply = call(propertyCall(AtspiObject { busName, atspiProtocol::rootPath }, applicationInterface, "ToolkitName"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readString(iter) : std::nullopt;
}

std::optional<int32_t> AtspiBus::selectionCount(const AtspiObject& object)
{
    Message reply = call(methodCall(object, textInterface, "GetNSelections"));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readInt(iter) : std::nullopt;
}

std::optional<std::pair<int32_t, int32_t>> AtspiBus::selection(const AtspiObject& object, int32_t index)
{
    Message reply
        = call(withInt(methodCall(object, textInterface, "GetSelection"), index));
    DBusMessageIter iter;
    if (!firstArgument(reply.get(), iter))
        return std::nullopt;
    const auto start = readInt(iter);
    if (!start || !dbus_message_iter_next(&iter))
        return std::nullopt;
    const auto end = readInt(iter);
    if (!end)
        return std::nullopt;
    return std::pair { *start, *end };
}

std::optional<std::string> AtspiBus::text(const AtspiObject& object, int32_t start, int32_t end)
{
    Message request = methodCall(object, textInterface, "GetText");
    const dbus_int32_t from = start;
    const dbus_int32_t to = end;
    if (request && !dbus_message_append_args(request.get(), DBUS_TYPE_INT32, &from, DBUS_TYPE_INT32, &to, DBUS_TYPE_INVALID))
        request.reset();
    Message reply = call(std::move(request));
    DBusMessageIter iter;
    return firstArgument(reply.get(), iter) ? readString(iter) : std::nullopt;
}

namespace {

// A StateChanged "focused" signal: (s kind, i gained, i detail2, v data, …).
std::optional<AtspiFocusEvent> focusEvent(DBusMessage* message)
{
    if (!dbus_message_is_signal(message, objectEventInterface, "StateChanged"))
        return std::nullopt;
    const char* sender = dbus_message_get_sender(message);
    const char* path = dbus_message_get_path(message);
    DBusMessageIter iter;
    if (sender == nullptr || path == nullptr || !dbus_message_iter_init(message, &iter))
        return std::nullopt;
    const auto kind = readString(iter);
    if (!kind || *kind != "focused" || !dbus_message_iter_next(&iter))
        return std::nullopt;
    const auto gained = readInt(iter);
    if (!gained)
        return std::nullopt;
    return AtspiFocusEvent { AtspiObject { sender, path }, *gained != 0 };
}

} // namespace

bool AtspiBus::hasWaitingMessages() const
{
    if (dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS)
        return true;
    pollfd socket { fileDescriptor(), POLLIN, 0 };
    return socket.fd >= 0 && ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

int AtspiBus::fileDescriptor() const
{
    int fd = -1;
    return dbus_connection_get_unix_fd(connection_, &fd) ? fd : -1;
}

AtspiFocusEvents AtspiBus::takeFocusEvents(int maxMessages)
{
    AtspiFocusEvents taken;
    // One read may bring no whole message while the socket holds many more: go on until the
    // socket is empty, not until a read brings nothing.
    int messages = 0;
    while (hasWaitingMessages() && dbus_connection_get_is_connected(connection_)) {
        if (messages >= maxMessages)
            break; // the rest waits for the next look
        dbus_connection_read_write(connection_, 0);
        while (messages < maxMessages) {
            Message message(dbus_connection_pop_message(connection_));
            if (!message)
                break;
            ++messages;
            if (auto event = focusEvent(message.get())) {
                taken.events.push_back(std::move(*event));
            } else if (auto departed = departure(message.get()); departed && departed->starts_with(':')) {
                woken_.forget(*departed);
                withoutCollection_.forget(*departed);
                taken.departed.push_back(std::move(*departed));
            }
        }
    }
    taken.disconnected = !dbus_connection_get_is_connected(connection_);
    return taken;
}

} // namespace sayloft
