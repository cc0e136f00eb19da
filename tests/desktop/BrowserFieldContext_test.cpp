// The cursor context of a browser's page field, as a user meets it: Chromium shows a page, the
// user clicks into a field, types and dictates through the real application, and what lands
// shows whether the context was read (after "Hello there" the words go in with a space in front;
// with the context missed they are glued on). Chromium announces nothing to a reader that
// registered no listener, so the reader must find the field itself. Nothing else registers with
// the registry while it reads, and the test never walks the browser's tree: the page tells its
// focused field and what it holds in its title, read from the window as the window manager does.
#include "desktop/AccessibilityBus.h"
#include "desktop/AppUnderTest.h"
#include "desktop/DesktopRig.h"
#include "desktop/ProcessGroup.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using desktoptest::ProcessGroup;
using testing::pumpUntil;

// The page's own word on its state, kept in its title: the focused field's id and value, the
// height of the page's view (the rest of the window above it is the browser's), told again
// whenever the view changes size, so a click is aimed by the layout the page has now, and whether
// the page has the keyboard (its window active and the page, not the browser's bars, taking keys),
// and whether a movement of the pointer reached it (Chromium drops the input that comes before a
// page's first paint, which on a busy machine follows its first words in the title).
const QByteArray fieldsPage = R"(<!doctype html><meta charset="utf-8"><title>loading</title>
<style>body { margin: 0 } textarea, input { display: block; box-sizing: border-box; width: 100%; font-size: 18px }
textarea { height: 40vh } input { height: 20vh; margin-top: 10vh }</style>
<textarea id="notes"></textarea><input id="secret" type="password">
<script>
const tell = () => {
  const field = document.activeElement && document.activeElement.id ? document.activeElement : null;
  document.title = JSON.stringify({ focus: field ? field.id : "", value: field ? field.value : "", view: innerHeight,
    keyboard: document.hasFocus(), pointer });
};
let pointer = false;
addEventListener("pointermove", () => { if (!pointer) { pointer = true; tell(); } });
for (const event of ["input", "focusin", "focusout"])
  document.addEventListener(event, () => setTimeout(tell));
for (const event of ["resize", "focus", "blur"])
  addEventListener(event, tell);
tell();
</script>
)";

struct PageState {
    QString focus; // the focused field's id, empty for none
    QString value;
    int view = 0; // the view's height
    bool keyboard = false;
    bool pointer = false; // a movement of the pointer reached the page
};

// What the page's title tells, read from its window's name ("<title> - Chromium"); `title` keeps
// the name as read, or why none was, for a failure's message.
std::optional<PageState> pageState(unsigned long window, QString* read = nullptr)
{
    QString unused;
    QString& title = read ? *read : unused;
    QProcess name;
    name.start("xdotool", { "getwindowname", QString::number(window) });
    if (!name.waitForFinished(5000)) {
        name.kill();
        name.waitForFinished(1000);
        title = "(xdotool gave no answer within 5 s)";
        return std::nullopt;
    }
    title = QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    if (name.exitCode() != 0)
        title += " (xdotool: " + QString::fromUtf8(name.readAllStandardError()).trimmed() + ")";
    const auto json = QJsonDocument::fromJson(title.left(title.lastIndexOf('}') + 1).toUtf8());
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject page = json.object();
    return PageState { page["focus"].toString(), page["value"].toString(), page["view"].toInt(), page["keyboard"].toBool(),
        page["pointer"].toBool() };
}

// The window's place on the screen.
std::optional<QRect> windowPlace(unsigned long window)
{
    QProcess geometry;
    geometry.start("xdotool", { "getwindowgeometry", "--shell", QString::number(window) });
    if (!geometry.waitForFinished(5000)) {
        geometry.kill();
        geometry.waitForFinished(1000);
        return std::nullopt;
    }
    QRect place;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
        const QString key = line.section('=', 0, 0);
        const int value = line.section('=', 1).toInt();
        if (key == "X")
            place.moveLeft(value);
        else if (key == "Y")
            place.moveTop(value);
        else if (key == "WIDTH")
            place.setWidth(value);
        else if (key == "HEIGHT")
            place.setHeight(value);
    }
    return place.isValid() ? std::optional(place) : std::nullopt;
}

class BrowserFieldContextTest : public desktoptest::AppUnderTest {
protected:
    BrowserFieldContextTest() : AppUnderTest({ .afterClick = 0.1, .afterTap = 0.02 }) {}

    void SetUp() override
    {
        AppUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(desktoptest::goForward));
        seedPastingSetup();
    }

    QString logFile(const QString& name) const
    {
        return desktoptest::artifactsDir("browser-field-context") + "/" + name + ".log";
    }

    static void saveScreen(const QString& name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(desktoptest::artifactsDir("browser-field-context") + "/" + name + ".png");
    }

    // Types `text`, a line feed as Return.
    void typeText(const QString& text)
    {
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                x.tap(XK_Return);
            x.type(lines[i]);
        }
    }
};

// Each case clicks into its field, replaces what it holds by typing, and dictates "go forward ten
// meters"; the landed text is what a native editor (mousepad) gives after the same typing.
TEST_F(BrowserFieldContextTest, AClickedIntoFieldOfChromiumIsReadOnEveryDictation)
{
    struct Case {
        const char* name;
        const char* field; // its id on the page
        QString typed;
        QString landed;
    };
    const Case cases[] = {
        { "an empty field", "notes", "", "Go forward 10 meters. " },
        { "after a word", "notes", "Hello there", "Hello there Go forward 10 meters. " },
        // Never read: the words go in as into any field whose text cannot be read.
        { "a password field", "secret", "secret", "secretGo forward 10 meters. " },
        { "after a full stop", "notes", "Hello there. ", "Hello there. Go forward 10 meters. " },
        { "after a line feed", "notes", "Hello\n", "Hello\nGo forward 10 meters. " },
        { "after a word on a second line", "notes", "First line.\nand then", "First line.\nand then Go forward 10 meters. " },
    };
    const QString bus = desktoptest::accessibilityBusAddress();
    ASSERT_FALSE(bus.isEmpty()) << "the session bus names the accessibility bus";

    ASSERT_TRUE(launch());
    const QString page = home.root() + "/fields.html";
    ASSERT_TRUE(desktoptest::writeFile(page, fieldsPage));
    // --test-type: without it Chromium shows a bar over the page saying --no-sandbox is
    // unsupported, some time after the page is shown, and the page's view moves down under it.
    // Chromium leaves out its start-up bars for a test harness.
    ProcessGroup chromium("chromium",
        { "--test-type", "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-gpu", "--disable-quic", "--password-store=basic",
            "--force-renderer-accessibility", "--user-data-dir=" + home.root() + "/chromium", "--window-size=900,700",
            "file://" + page },
        // The home's temporary folder lies too deep for the socket Chromium keeps there.
        logFile("chromium"), { "TMPDIR=/tmp" });
    ASSERT_TRUE(chromium.started());
    const auto window = chromium.shownWindow(60);
    ASSERT_TRUE(window) << "Chromium shows a window";
    ASSERT_TRUE(desktoptest::activateWindow(*window));
    std::optional<PageState> state;
    // A click reaches the page as the user's does once the page has the keyboard: before that,
    // a browser just started may still be giving it to its own bars.
    ASSERT_TRUE(pumpUntil([&] { return (state = pageState(*window)) && state->view > 0 && state->keyboard; }, 60))
        << "the page is shown and has the keyboard";
    // A field's middle by the page's layout as it tells it now: the page's view fills the window
    // below the browser's own bars.
    const auto middleOf = [&](const QString& field) -> std::optional<QPoint> {
        const auto place = windowPlace(*window);
        const auto now = pageState(*window);
        if (!place || !now || now->view <= 0)
            return std::nullopt;
        const int viewTop = place->bottom() + 1 - now->view;
        const double down = field == "notes" ? 0.2 : 0.6;
        return QPoint(place->center().x(), viewTop + static_cast<int>(down * now->view));
    };

    struct Measured {
        const char* name;
        double keyUpToPaste; // seconds, as the test saw the paste come
    };
    std::vector<Measured> measured;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = middleOf(c.field);
        ASSERT_TRUE(field) << "the window's place and the page's layout are known";
        // The hand comes to rest on the field, moving a little, until the page feels it; then clicks.
        int jiggle = 0;
        ASSERT_TRUE(pumpUntil([&] {
            x.hover(*field + QPoint(jiggle++ % 2, 0));
            return (state = pageState(*window)) && state->pointer;
        }, 30)) << "a movement of the pointer reached the page";
        x.click(*field);
        const bool focused = pumpUntil([&] { return (state = pageState(*window)) && state->focus == c.field; }, 10);
        if (!focused)
            saveScreen("click-missed");
        ASSERT_TRUE(focused) << "the click at " << field->x() << "," << field->y() << " put the focus in the field; the page tells "
                             << (state ? "focus \"" + state->focus.toStdString() + "\", view " + std::to_string(state->view) : "nothing");
        x.key(XK_Control_L, true);
        x.tap(XK_a);
        x.key(XK_Control_L, false);
        x.tap(XK_BackSpace);
        typeText(c.typed);
        QString title;
        const bool typed = pumpUntil([&] { return (state = pageState(*window, &title)) && state->value == c.typed; }, 10);
        if (!typed)
            saveScreen("typing-unseen");
        ASSERT_TRUE(typed) << "the field holds what was typed; the window's name reads " << title.toStdString();

        const qsizetype pastes = log.count("insert outcome=pastedAtCursor");
        x.key(XK_Control_R, true);
        const bool played = desktoptest::playIntoMicrophone(desktoptest::goForward);
        x.key(XK_Control_R, false);
        const auto keyUp = std::chrono::steady_clock::now();
        ASSERT_TRUE(played) << "the recording played";
        ASSERT_TRUE(pumpUntil([&] { return log.count("insert outcome=pastedAtCursor") > pastes; }, 60))
            << "nothing was pasted:\n" << log.toStdString();
        measured.push_back({ c.name, std::chrono::duration<double>(std::chrono::steady_clock::now() - keyUp).count() });
        pumpUntil([&] { return (state = pageState(*window, &title)) && state->value != c.typed; }, 10);
        if (!state)
            saveScreen("after-paste-untold");
        ASSERT_TRUE(state) << "the page tells its state after the paste; the window's name reads " << title.toStdString();
        EXPECT_EQ(state->value.toStdString(), c.landed.toStdString());
        const auto registered = desktoptest::registeredEvents(bus);
        ASSERT_TRUE(registered) << "the registry answers";
        EXPECT_TRUE(registered->isEmpty()) << "registered with the registry: " << registered->join(", ").toStdString();
    }
    QFile saved(logFile("sayloft"));
    if (saved.open(QIODevice::WriteOnly))
        saved.write(log.toUtf8());
    for (const Measured& m : measured)
        std::cout << "key-up to paste, " << m.name << ": " << static_cast<int>(m.keyUpToPaste * 1000) << " ms\n";
    // The application's own measure, key-up to the paste's outcome, newest first.
    for (const auto& item : storedHistory())
        std::cout << "key-up to pasted (application): " << static_cast<int>(item.processingSeconds.value_or(-1) * 1000) << " ms\n";
}

} // namespace
} // namespace sayloft
