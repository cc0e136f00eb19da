// The recording indicator on a real X server without a compositor: every phase drawn (saved
// as PNG screenshots), and the keyboard focus left with the user's window while a whole
// dictation runs and its text is pasted there.
#include "ui/indicator/RecordingIndicator.h"

#include "app/PipelineServices.h"
#include "feedback/FeedbackAudioStore.h"
#include "pipeline/DictationController.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/common/DesktopHints.h"
#include "ui/indicator/RecordingIndicatorContent.h"
#include "ui/indicator/PulsingDot.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/TempHome.h"
#include "TextTarget.h"
#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::onRig;
using testing::pumpFor;
using testing::pumpUntil;
using Kind = RecordingIndicatorPhase::Kind;

// Hue distance in degrees, for telling the dot's colours apart in a screenshot.
int hueDistance(const QColor& a, const QColor& b)
{
    const int d = std::abs(a.hsvHue() - b.hsvHue());
    return std::min(d, 360 - d);
}

class RecordingIndicatorDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onRig())
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        x11 = X11Connection::open();
        ASSERT_NE(x11, nullptr);
        // The pointer in the middle of the screen, as a user's would be.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    }
    void TearDown() override { QApplication::setPalette(QPalette()); }

    // The window holding the keyboard focus, as the X server says.
    unsigned long inputFocus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x11->display(), &focus, &revert);
        return focus;
    }

    // Waits until the window is mapped and painted on the server.
    static bool settled(RecordingIndicator& hud)
    {
        return pumpUntil([&] { return hud.panel()->windowHandle() && hud.panel()->windowHandle()->isExposed(); }, 5);
    }

    testing::TempHome home;
    std::unique_ptr<X11Connection> x11;
};

TEST_F(RecordingIndicatorDesktopTest, EveryPhaseIsDrawnOnTheScreenAndSavedAsAScreenshot)
{
    struct Shot {
        const char* name;
        RecordingIndicatorPhase phase;
        QColor dot; // light variant; the hue is what is checked
    };
    const Shot shots[] = {
        { "starting", RecordingIndicatorPhase::of(Kind::starting), QColor(255, 149, 0) },
        { "recording", RecordingIndicatorPhase::of(Kind::recording), QColor(255, 59, 48) },
        { "transcribing", RecordingIndicatorPhase::of(Kind::transcribing), QColor(255, 204, 0) },
        { "cleaning", RecordingIndicatorPhase::of(Kind::cleaning), QColor(255, 204, 0) },
        { "typing", RecordingIndicatorPhase::of(Kind::typing), QColor(40, 205, 65) },
        { "paste-hint", RecordingIndicatorPhase::of(Kind::pasteHint), QColor(40, 205, 65) },
        { "notice-built-in-mic",
            RecordingIndicatorPhase::notice(QStringLiteral("Using this computer's mic \u2014 Jabra Evolve2 wakes slowly")),
            QColor(0, 122, 255) },
        { "notice-slow-mic", RecordingIndicatorPhase::notice(QStringLiteral("AirPods Pro needs a second \u2014 hold, then speak")),
            QColor(0, 122, 255) },
        { "notice-selected-mic-unavailable", RecordingIndicatorPhase::notice(DictationTexts::selectedMicrophoneUnavailable),
            QColor(0, 122, 255) },
        { "notice-no-audio", RecordingIndicatorPhase::notice(DictationTexts::noMicrophoneAudio), QColor(0, 122, 255) },
    };
    const QString dir = artifactsDir("hud");

    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette(QColor(239, 239, 239)));
        // A desktop backdrop of the same appearance under the indicator.
        QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        backdrop.setAttribute(Qt::WA_ShowWithoutActivating);
        backdrop.setAutoFillBackground(true);
        QPalette bp;
        bp.setColor(QPalette::Window, dark ? QColor(58, 64, 78) : QColor(196, 210, 226));
        backdrop.setPalette(bp);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        backdrop.show();
        ASSERT_TRUE(pumpUntil([&] { return backdrop.windowHandle()->isExposed(); }, 5));

        RecordingIndicator hud;
        for (const auto& shot : shots) {
            hud.show(shot.phase);
            ASSERT_TRUE(settled(hud)) << shot.name;
            // Let a pulsing dot swing up to its full size.
            pumpFor(PulsingDot::halfSwingMs / 1000.0 + 0.05);
            QWidget* panel = hud.panel();
            const QRect frame = panel->geometry();
            const QPixmap grabbed = QGuiApplication::primaryScreen()->grabWindow(
                0, frame.x() - 16, frame.y() - 12, frame.width() + 32, frame.height() + 24);
            const QImage image = grabbed.toImage();
            const QString file = QStringLiteral("%1/hud-%2-%3.png").arg(dir, dark ? "dark" : "light", shot.name);
            ASSERT_TRUE(image.save(file)) << file.toStdString();

            // At the top centre of the screen under the pointer.
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(frame.top(), area.top() + RecordingIndicator::topMargin) << shot.name;
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << shot.name;

            // The dot in its colour, left in the pill.
            const QRectF pill = hud.content()->pillRect();
            const QPoint dotCentre(16 + qRound(pill.left()) + RecordingIndicatorContent::horizontalPadding + PulsingDot::diameter / 2,
                12 + qRound(pill.center().y()));
            const QColor dot = image.pixelColor(dotCentre);
            EXPECT_LT(hueDistance(dot, shot.dot), 12) << shot.name << " dot " << dot.name().toStdString();
            EXPECT_GT(dot.saturation(), 90) << shot.name; // even at the dim end of a pulse

            // No compositor here: outside the capsule the desktop shows through the window.
            const QColor corner = image.pixelColor(16 + 1, 12 + 1);
            EXPECT_EQ(corner, bp.color(QPalette::Window)) << shot.name << " corner " << corner.name().toStdString();
            // And the pill itself is light or dark with the desktop.
            const QColor middle = image.pixelColor(16 + qRound(pill.right()) - 6, 12 + qRound(pill.center().y()) - 6);
            EXPECT_EQ(middle.lightness() < 128, dark) << shot.name << " pill " << middle.name().toStdString();
        }
        hud.hide();
        pumpFor(0.05);
    }
}

// Runs each recording-stop job at once, as a fast sound server would.
class ImmediateStopQueue final : public AudioRecorder::StopQueue {
public:
    void post(std::function<void()> job) override { job(); }
    bool drain(double) override { return true; }
};

TEST_F(RecordingIndicatorDesktopTest, FocusStaysWithTheUsersWindowWhileADictationRunsAndThePasteLandsThere)
{
    testing::TextTarget target;
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(target.focus("line"));
    const unsigned long focused = inputFocus();
    ASSERT_NE(focused, 0u);

    SettingsFile defaults(home.configHome() + "/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    FeedbackAudioStore feedback;
    testing::FakeAudioSystem audio;
    audio.list.sources = { testing::FakeAudioSystem::builtInMic(16000) };
    audio.list.defaultName = testing::FakeAudioSystem::builtInMic(16000).name;
    testing::FakeTranscriptionEngine engine;
    engine.finishResult = StreamingFinish::withText("hello from the indicator test");

    DictationController::Services services;
    services.recorder = std::make_unique<AudioRecorder>(audio, std::make_unique<ImmediateStopQueue>());
    testing::FakeCaptureDevice* device = audio.lastCapture;
    services.stt = &engine;
    services.settings = &settings;
    services.dictionary = &dictionary;
    services.history = &history;
    services.feedback = &feedback;
    services.defaults = &defaults;
    services.insertText = [](const QString& text, bool allowPaste, std::optional<int> run) {
        return TextInserter::insert(text.toStdU16String(), allowPaste, run, PipelineServices::inserterServices());
    };
    services.captureCursorContext = []() -> QCoro::Task<CursorContext> { co_return CursorContext {}; };
    services.mayReadCursorContext = [] { return false; };
    services.microphoneAuthorized = [] { return true; };
    services.recordEvent = [](auto...) {};
    DictationController controller(std::move(services));
    bool keyDown = false;
    controller.isTalkKeyDown = [&] { return keyDown; };

    RecordingIndicator hud;
    hud.observe(controller);

    // After every indicator update (queued behind it): what it shows and who has the keyboard.
    QStringList shown;
    std::vector<unsigned long> focusSeen;
    int activations = 0;
    auto sample = [&] {
        if (hud.panel() && hud.panel()->isVisible() && (shown.isEmpty() || shown.back() != hud.content()->text()))
            shown << hud.content()->text();
        focusSeen.push_back(inputFocus());
        if (QApplication::activeWindow() != nullptr || QApplication::focusWidget() != nullptr)
            ++activations;
    };
    QObject::connect(&controller, &DictationController::statusChanged, &controller, sample, Qt::QueuedConnection);
    QObject::connect(
        &controller, &DictationController::microphoneReadinessChanged, &controller, sample, Qt::QueuedConnection);

    // Hold the talk key while the microphone comes up and speech arrives, then let go.
    keyDown = true;
    controller.beginRecording();
    pumpFor(0.2);
    ASSERT_TRUE(hud.panel() && hud.panel()->isVisible());
    device->deliverTone(1600);
    pumpFor(0.5);
    device->deliverTone(160, 0.01f);
    keyDown = false;
    controller.endRecording();

    const QString expected = "hello from the indicator test";
    // Whatever the cleanup level makes of the words (capital, full stop), they are there.
    auto landed = [&] { return target.text("line").value_or("").toLower().remove('.').trimmed() == expected; };
    EXPECT_TRUE(pumpUntil(landed, 15))
        << target.text("line").value_or("no answer").toStdString();
    EXPECT_TRUE(pumpUntil([&] { return controller.status().is(DictationStatus::Kind::idle); }, 10));
    pumpFor(0.1);
    EXPECT_FALSE(hud.panel()->isVisible());

    // Then the phases a dictation can end in, shown over the same window.
    for (const QString& flash : { DictationTexts::copied, DictationTexts::noMicrophoneAudio,
             DictationTexts::selectedMicrophoneUnavailable,
             QStringLiteral("AirPods Pro needs a second \u2014 hold, then speak") }) {
        hud.update(DictationStatus::message(flash), false);
        pumpFor(0.15);
        sample();
    }
    hud.update(DictationStatus::idle(), false);
    pumpFor(0.1);

    EXPECT_TRUE(shown.contains(RecordingIndicatorTexts::starting)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(RecordingIndicatorTexts::listening)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(RecordingIndicatorTexts::cleaningUp)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(DictationTexts::typing)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(RecordingIndicatorTexts::pasteHint)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(DictationTexts::noMicrophoneAudio)) << shown.join(" | ").toStdString();
    ASSERT_FALSE(focusSeen.empty());
    for (unsigned long f : focusSeen)
        EXPECT_EQ(f, focused);
    EXPECT_EQ(inputFocus(), focused);
    EXPECT_EQ(activations, 0);
}

// An XSETTINGS blob (least significant byte first) holding one integer setting.
QByteArray xsettingsWithInteger(const QByteArray& name, int32_t value)
{
    QByteArray blob;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            blob.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    blob.append('\0').append(3, '\0');
    put32(1); // serial
    put32(1); // one setting
    blob.append('\0').append('\0');
    blob.append(static_cast<char>(name.size() & 0xff)).append(static_cast<char>(name.size() >> 8));
    blob.append(name);
    while (blob.size() % 4 != 0)
        blob.append('\0');
    put32(0); // last change
    put32(static_cast<uint32_t>(value));
    return blob;
}

TEST_F(RecordingIndicatorDesktopTest, TheDesktopsCompositorAndReducedMotionAreReadFromTheServer)
{
    Display* display = x11->display();
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    auto claim = [&](const char* selection) {
        XSetSelectionOwner(display, XInternAtom(display, selection, False), owner, CurrentTime);
        XSync(display, False);
    };
    auto publish = [&](int32_t enableAnimations) {
        const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
        const QByteArray blob = xsettingsWithInteger("Gtk/EnableAnimations", enableAnimations);
        XChangeProperty(display, owner, property, property, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(blob.constData()), static_cast<int>(blob.size()));
        XSync(display, False);
    };

    DesktopHints hints;
    EXPECT_FALSE(hints.compositing()); // the rig runs no compositor
    EXPECT_FALSE(hints.reduceMotion());

    // A settings manager that turns animations off, then on again.
    publish(0);
    claim("_XSETTINGS_S0");
    EXPECT_TRUE(hints.reduceMotion());
    {
        RecordingIndicator hud;
        hud.update(DictationStatus::recording(), true);
        EXPECT_TRUE(hud.content()->reduceMotion());
        EXPECT_FALSE(hud.content()->dot().animating());
        publish(1);
        hud.update(DictationStatus::transcribing(), true);
        EXPECT_FALSE(hud.content()->reduceMotion());
        EXPECT_TRUE(hud.content()->dot().animating());
    }

    // A compositor: the window is see-through instead of masked.
    claim("_NET_WM_CM_S0");
    EXPECT_TRUE(hints.compositing());
    {
        RecordingIndicator hud;
        hud.update(DictationStatus::recording(), true);
        ASSERT_TRUE(settled(hud));
        EXPECT_TRUE(hud.panel()->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(hud.panel()->mask().isEmpty());
    }

    // The managers go away: back to the plain answers, no error.
    XDestroyWindow(display, owner);
    XSync(display, False);
    EXPECT_FALSE(hints.compositing());
    EXPECT_FALSE(hints.reduceMotion());
}

// Splits the rig's one screen into two side-by-side monitors (RandR), and puts it back.
class SplitScreen {
public:
    SplitScreen()
    {
        available_ = !QStandardPaths::findExecutable("xrandr").isEmpty();
        if (available_)
            split_ = xrandr({ "--setmonitor", "left", "640/169x1024/270+0+0", "screen" })
                && xrandr({ "--setmonitor", "right", "640/169x1024/270+640+0", "none" });
    }
    ~SplitScreen()
    {
        if (available_) {
            xrandr({ "--delmonitor", "right" });
            xrandr({ "--delmonitor", "left" });
            pumpUntil([] { return QGuiApplication::screens().size() == 1; }, 5);
        }
    }
    bool available() const { return available_; }
    bool split() const { return split_; }
    static bool unplugRight() { return xrandr({ "--delmonitor", "right" }); }

private:
    static bool xrandr(const QStringList& args)
    {
        QProcess p;
        p.start("xrandr", args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool available_ = false;
    bool split_ = false;
};

TEST_F(RecordingIndicatorDesktopTest, ThePillFollowsThePointerBetweenScreensAndSurvivesOneBeingUnplugged)
{
    SplitScreen screens;
    if (!screens.available())
        GTEST_SKIP() << "needs xrandr";
    ASSERT_TRUE(screens.split());
    ASSERT_TRUE(pumpUntil([] { return QGuiApplication::screens().size() == 2; }, 5));

    auto centreX = [](RecordingIndicator& hud) { return hud.panel()->geometry().center().x(); };
    // Where the pill belongs on the screen under `point`: centred at the top of the area the
    // desktop leaves free, read now (the rig's tray panel may register its strut at any time).
    auto placedOn = [](RecordingIndicator& hud, QPoint point) {
        const QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen)
            return false;
        const QRect area = screen->availableGeometry();
        const QRect pill = hud.panel()->geometry();
        return std::abs(pill.center().x() - area.center().x()) <= 1 && pill.top() == area.top() + RecordingIndicator::topMargin;
    };
    QCursor::setPos(960, 500);
    RecordingIndicator hud;
    hud.update(DictationStatus::recording(), true);
    ASSERT_TRUE(settled(hud));
    EXPECT_TRUE(pumpUntil([&] { return placedOn(hud, { 960, 500 }); }, 5)) << hud.panel()->geometry().x() << "," << hud.panel()->geometry().y();

    // Over to the left screen: the pill is there at the next ticks.
    QCursor::setPos(100, 700);
    EXPECT_TRUE(pumpUntil([&] { return placedOn(hud, { 100, 700 }); }, 5)) << centreX(hud);

    // Back to the right one, which is then unplugged under the pill.
    QCursor::setPos(1200, 300);
    EXPECT_TRUE(pumpUntil([&] { return placedOn(hud, { 1200, 300 }); }, 5)) << centreX(hud);
    ASSERT_TRUE(SplitScreen::unplugRight());
    EXPECT_TRUE(pumpUntil([] { return QGuiApplication::screens().size() == 1; }, 5));
    // The pointer is now off every screen: the pill goes to the primary screen's top centre
    // and keeps showing the newest phase.
    hud.update(DictationStatus::transcribing(), true);
    EXPECT_TRUE(pumpUntil([&] {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return std::abs(centreX(hud) - area.center().x()) <= 1;
    }, 5)) << centreX(hud);
    EXPECT_TRUE(hud.panel()->isVisible());
    EXPECT_EQ(hud.content()->text(), RecordingIndicatorTexts::cleaningUp);
}

} // namespace
} // namespace sayloft
