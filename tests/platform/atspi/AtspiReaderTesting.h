#pragma once
// What the AT-SPI reader's tests build their fake desktops from, and how they read through a
// reader: one reading at a time, timed, with the Qt loop running. Test thread.
#include "pipeline/CursorContext.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/atspi/FakeAccessibleDesktop.h"
#include "support/FakeClock.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sayloft::readerTesting {

using testing::FakeAccessibleDesktop;
using testing::FakeAnswer;
using testing::FakeApplication;
using testing::FakeElement;
namespace role = testing::atspiRole;
using atspiProtocol::stateActive;
using atspiProtocol::stateEditable;
using atspiProtocol::stateFocused;

// A reading's ceiling: the search limit and a call past it, with room for a loaded machine;
// a search that asks every element of these desktops takes 3 s and more.
inline constexpr double ceilingSeconds = 1.5;

inline FakeElement element(std::string name, uint32_t elementRole, std::vector<uint32_t> states)
{
    FakeElement e;
    e.name = std::move(name);
    e.role = elementRole;
    e.states = std::move(states);
    return e;
}

inline FakeElement window(std::vector<FakeElement> children, bool active = true, std::string name = "window")
{
    FakeElement w = element(std::move(name), role::frame, {});
    if (active)
        w.states.push_back(stateActive);
    w.children = std::move(children);
    return w;
}

inline FakeElement field(std::string text, int32_t caret, uint32_t fieldRole = role::entry, bool focused = true,
    std::string name = "field")
{
    FakeElement f = element(std::move(name), fieldRole, { stateEditable });
    if (focused)
        f.states.push_back(stateFocused);
    f.text = std::move(text);
    f.caret = caret;
    return f;
}

// Plain containers, named by the fake.
inline std::vector<FakeElement> panels(int count)
{
    return std::vector<FakeElement>(static_cast<size_t>(count), element("", role::panel, {}));
}

inline FakeApplication application(FakeElement w)
{
    FakeApplication a;
    a.windows.push_back(std::move(w));
    return a;
}

inline FakeAnswer answeringAfter(std::chrono::milliseconds delay)
{
    FakeAnswer answer;
    answer.delay = delay;
    return answer;
}

inline FakeAnswer neverAnswering()
{
    FakeAnswer answer;
    answer.never = true;
    return answer;
}

inline AtspiReader::AddressLookup busOf(const FakeAccessibleDesktop& desktop)
{
    return [&desktop](int) { return desktop.address(); };
}

// The window manager's word that the active window changed, given by the test.
class FakeWindowWatch final : public ActiveWindowWatch {
public:
    struct Signal {
        int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        ~Signal() { ::close(fd); }
        void changed() const
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
        }
    };
    explicit FakeWindowWatch(std::shared_ptr<Signal> signal) : signal_(std::move(signal)) {}
    int fileDescriptor() const override { return signal_->fd; }
    bool takeChanged() override
    {
        uint64_t count = 0;
        return ::read(signal_->fd, &count, sizeof count) == sizeof count && count > 0;
    }

private:
    std::shared_ptr<Signal> signal_;
};

// A reader told of window changes by the test, connected as the application connects it, once
// its thread's first look for the focus is done.
struct WatchedReader {
    std::shared_ptr<FakeWindowWatch::Signal> signal = std::make_shared<FakeWindowWatch::Signal>();
    AtspiReader reader;

    explicit WatchedReader(const FakeAccessibleDesktop& desktop)
        : reader(busOf(desktop), std::make_unique<FakeWindowWatch>(signal))
    {
        reader.connectInBackground();
    }
    bool firstLookDone() { return testing::processEventsUntil([&] { return reader.backgroundLookups() > 0; }, 60); }
};

template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> reading, std::shared_ptr<std::optional<T>> into)
{
    *into = co_await std::move(reading);
}

template <typename T>
struct Timed {
    std::optional<T> value; // nothing when the reading never came back
    double seconds = 0;
    // From handing the reading over to its end on the reader's thread: what the reader's own
    // deadline bounds, without the hop back to this thread.
    double secondsOnThread = 0;
};

// Runs `job` as one reading and waits for it with the Qt loop running; `asked`, when given, runs
// once the reading is handed over.
template <typename T>
inline Timed<T> read(
    AtspiReader& reader, std::function<T(FocusedTextSource&)> job, const std::function<void()>& asked = {})
{
    auto result = std::make_shared<std::optional<T>>();
    auto ended = std::make_shared<std::chrono::steady_clock::time_point>();
    const auto start = std::chrono::steady_clock::now();
    keep(reader.run<T>([job = std::move(job), ended](FocusedTextSource& source) {
        T value = job(source);
        *ended = std::chrono::steady_clock::now();
        return value;
    }),
        result);
    if (asked)
        asked();
    testing::processEventsUntil([&] { return result->has_value(); }, 60);
    const auto seconds = [&](auto end) { return std::chrono::duration<double>(end - start).count(); };
    return { *result, seconds(std::chrono::steady_clock::now()), seconds(*ended) };
}

inline Timed<FocusedEditability> readEditability(AtspiReader& reader)
{
    return read<FocusedEditability>(reader, [](FocusedTextSource& source) { return source.focusedEditability(); });
}

inline Timed<CursorContext> readContext(AtspiReader& reader, const std::function<void()>& asked = {})
{
    return read<CursorContext>(
        reader, [](FocusedTextSource& source) { return CursorContext::capture(source); }, asked);
}

struct CountedContext {
    CursorContext context;
    int calls = 0; // the desktop received during the reading
};

// One reading, its calls counted on the reader's thread: not those of the thread's own search
// between readings.
inline Timed<CountedContext> readCountedContext(AtspiReader& reader, const FakeAccessibleDesktop& desktop)
{
    return read<CountedContext>(reader, [&desktop](FocusedTextSource& source) {
        const int before = desktop.totalCalls();
        CursorContext context = CursorContext::capture(source);
        return CountedContext { std::move(context), desktop.totalCalls() - before };
    });
}

// Chromium's window tells it is active only once the application was asked for its own bus.
inline FakeApplication browser(std::vector<FakeElement> page)
{
    FakeApplication b = application(window(std::move(page), true, "browser"));
    b.activeOnceAskedForItsBus = true;
    return b;
}

} // namespace sayloft::readerTesting
