// The tray window on the desktop rig. In this process: both tabs drawn in light and dark with
// recent dictations and My Words entries (saved as screenshots), and real pointer clicks and key
// presses through the X server choosing Format, adding a word and copying a dictation. Then the
// real application beside a real tray (trayer): a click on its icon opens the window next to
// the icon, and Format clicked there is the level of the next spoken dictation; ten opens with the
// window's height changed while it was closed each stay under the icon from the first look on.
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/common/TrayWindowWidgets.h"
#include "ui/mywords/MyWordsView.h"
#include "ui/tray/TrayWindow.h"
#include "ui/tray/UpdateTexts.h"

#include "support/TempHome.h"
#include "TextTarget.h"
#include "desktop/AppUnderTest.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"
#include "desktop/ScreenWindows.h"
#include "desktop/XInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <map>
#include <set>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::centreOf;
using desktoptest::findOnScreen;
using desktoptest::onRig;
using desktoptest::playIntoMicrophone;
using desktoptest::XInput;
using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

HistoryStore::Item item(const QString& text)
{
    HistoryStore::Item i;
    i.id = QUuid::createUuid();
    i.text = text;
    i.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    return i;
}

TEST(TrayWindowDesktopTest, BothTabsInLightAndDarkAndRealClicksChangeTheSettingTheWordsAndTheClipboard)
{
    if (!onRig())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    settings.setOnboardingFinished(false);
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    // Added oldest first: the last one is the newest.
    for (const QString& text : { QStringLiteral("Remind me to send the invoice to Priya on Friday."),
             QStringLiteral("Can you check whether the cube control build passed? ") + QString(400, QChar('x')),
             QStringLiteral("The meeting moved to 3 pm, so let's push the review."),
             QStringLiteral("Hi Sam,\n\nThanks for the notes on chat GPT \u2014 they helped a lot. I'll fold them into "
                            "the draft tonight and send it over before the stand-up tomorrow morning.") })
        history.add(item(text));
    dictionary.add("chat GPT", "ChatGPT");
    dictionary.add("cube control", "kubectl");
    dictionary.add("sail loft", "Sayloft");

    std::vector<QString> copied;
    TrayWindowContentModel::Hooks hooks;
    hooks.copyText = [&](const QString& t) {
        copied.push_back(t);
        QGuiApplication::clipboard()->setText(t);
    };
    hooks.record = [](SupportDiagnostics::Event) {};
    TrayWindowContentModel model(settings, history, hooks);
    TrayWindow window(model, dictionary);
    TrayWindowContent& content = window.content();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(screen.right() - 60, screen.top(), 22, 22);

    auto shot = [&](const QString& name) {
        pumpFor(0.3);
        const QRect frame = window.frameGeometry();
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                 .toImage();
        EXPECT_TRUE(image.save(QStringLiteral("%1/tray-%2.png").arg(artifactsDir("tray"), name)));
        return image;
    };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? desktoptest::darkPalette() : QPalette(QColor(239, 239, 239)));
        window.present(icon);
        ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5));
        pumpFor(0.2);
        // Next to the icon and inside the screen.
        EXPECT_TRUE(screen.contains(window.frameGeometry())) << "window inside the work area";
        EXPECT_LE(window.geometry().left(), icon.center().x());
        EXPECT_GE(window.geometry().right(), icon.center().x());
        EXPECT_GE(window.geometry().top(), icon.bottom());
        EXPECT_LE(window.geometry().top(), icon.bottom() + 12);
        EXPECT_EQ(window.width(), TrayWindowContent::width);
        EXPECT_TRUE(content.setupRow()->isVisible());
        EXPECT_TRUE(content.recentSection()->isVisible());
        EXPECT_EQ(content.recentScroll()->height(), 220);
        const QImage dictate = shot(dark ? "dark-dictate" : "light-dictate");
        EXPECT_EQ(dictate.pixelColor(dictate.width() / 2, 8).lightness() < 128, dark);

        content.sectionPicker()->segment(1)->click();
        EXPECT_TRUE(model.showingMyWords());
        shot(dark ? "dark-my-words" : "light-my-words");
        window.hide();
        pumpFor(0.1);
    }
    QApplication::setPalette(QPalette(QColor(239, 239, 239)));

    // Real clicks and keys through the X server.
    XInput x({ .afterClick = 0, .afterTap = 0.08 });
    ASSERT_TRUE(x.ok());
    window.present(icon);
    ASSERT_TRUE(pumpUntil([&] { return window.windowHandle()->isExposed(); }, 5));
    pumpFor(0.2);
    pumpFor(0.2);
    x.click(centreOf(content.cleanupPicker()->segment(2)));
    ASSERT_TRUE(pumpUntil([&] { return settings.cleanupLevel() == CleanupLevel::format; }, 3));
    EXPECT_EQ(defaults.stringValue("cleanupLevel"), "format");
    EXPECT_TRUE(pumpUntil([&] { return content.formatCaption()->isVisible(); }, 2));
    shot("light-dictate-format");

    // A click on the third row copies that dictation, whole.
    const auto rows = content.recentScroll()->widget()->findChildren<DictationRow*>();
    ASSERT_EQ(rows.size(), 4);
    x.click(centreOf(rows[0]));
    ASSERT_TRUE(pumpUntil([&] { return !copied.empty(); }, 3));
    EXPECT_EQ(copied.back(), history.items()[0].text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), history.items()[0].text);

    // My Words: tap "chat" then "GPT,", write the spelling, Return.
    x.click(centreOf(content.sectionPicker()->segment(1)));
    ASSERT_TRUE(pumpUntil([&] { return model.showingMyWords(); }, 3));
    pumpFor(0.3);
    MyWordsView* words = content.myWords();
    QList<QAbstractButton*> tokens;
    for (QAbstractButton* b : words->recentSection()->findChildren<QAbstractButton*>()) {
        if (b->text() == "chat" || b->text() == "GPT")
            tokens << b;
    }
    ASSERT_GE(tokens.size(), 2);
    x.click(centreOf(tokens[0]));
    pumpFor(0.3);
    x.click(centreOf(tokens[1]));
    ASSERT_TRUE(pumpUntil([&] { return words->wrongField()->text() == "chat GPT"; }, 3)) << words->wrongField()->text().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return words->rightField()->hasFocus(); }, 2));
    x.type("GPTChat");
    x.tap(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return words->confirmation()->isVisible(); }, 3));
    EXPECT_EQ(words->confirmation()->text(), QStringLiteral("Added  \u201Cchat GPT\u201D \u2192 \u201CGPTChat\u201D"));
    EXPECT_EQ(words->heading()->text(), "Words I fix (3)");
    EXPECT_EQ(dictionary.entries().back().right, "GPTChat");
    shot("light-my-words-added");

    // Escape closes; the next showing starts afresh on Dictate.
    x.tap(XK_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !window.isVisible(); }, 2));
    window.present(icon);
    EXPECT_FALSE(model.showingMyWords());
    EXPECT_FALSE(words->confirmation()->isVisible());
    window.hide();

    // In dark, with the words added: the final screenshots of both tabs.
    QApplication::setPalette(desktoptest::darkPalette());
    window.present(icon);
    shot("dark-dictate-format");
    content.sectionPicker()->segment(1)->click();
    shot("dark-my-words-list");
    window.hide();
    QApplication::setPalette(QPalette());
}

class TrayAppTest : public desktoptest::AppUnderTest {
protected:
    TrayAppTest() : AppUnderTest({ .afterClick = 0, .afterTap = 0.08 }) {}
    void SetUp() override
    {
        AppUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(goForward));
    }
    // Holds the talk key while the recording plays; waits for a new history item.
    std::optional<HistoryStore::Item> dictate()
    {
        const size_t before = storedHistory().size();
        x.key(XK_Control_R, true);
        const bool fed = playIntoMicrophone(goForward);
        pumpFor(0.3);
        x.key(XK_Control_R, false);
        if (!fed || !pumpUntil([&] { return storedHistory().size() > before; }, 30))
            return std::nullopt;
        return storedHistory().front();
    }
};

TEST_F(TrayAppTest, TheTrayIconOpensTheWindowNextToItAndFormatChosenThereReachesTheNextDictation)
{
    // Set up already: the application goes straight to listening, with right Ctrl as its key.
    seedFinishedSetup();
    ASSERT_TRUE(launch());

    // The icon sits in the tray at the top right; a click opens the window just below it.
    std::optional<QRect> icon;
    // Once the tray has taken the icon in (before that it sits at the screen's corner).
    ASSERT_TRUE(pumpUntil([&] { return (icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64)) && icon->left() > 0; }, 10));
    EXPECT_LT(icon->top(), 30);
    EXPECT_GT(icon->left(), 900);
    const auto window = openTrayWindow();
    ASSERT_TRUE(window) << log.toStdString();
    EXPECT_EQ(window->width(), 390);
    EXPECT_LE(window->left(), icon->center().x());
    EXPECT_GE(window->right(), std::min(icon->center().x(), 1279));
    EXPECT_GE(window->top(), icon->bottom());
    EXPECT_LE(window->top(), icon->bottom() + 30);
    const QImage opened = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, window->bottom() + 8).toImage();
    EXPECT_TRUE(opened.save(artifactsDir("tray") + "/tray-app-opened.png"));

    // A click on Format: the third segment of the cleanup picker, 154 points below the window's
    // top (header with the updates column's three rows, tab picker and the "Cleanup" label above
    // it; setup is finished, so no setup row), in the right third.
    SettingsFile stored(settingsPath());
    x.click(window->topLeft() + QPoint(313, 154));
    pumpUntil([&] { return stored.stringValue("cleanupLevel") == "format"; }, 5);
    ASSERT_EQ(stored.stringValue("cleanupLevel"), "format");
    x.tap(XK_Escape);
    pumpFor(0.3);

    const auto first = dictate();
    ASSERT_TRUE(first) << log.toStdString();
    EXPECT_EQ(first->cleanup, "format");
    ASSERT_TRUE(first->text.contains("forward", Qt::CaseInsensitive)) << first->text.toStdString();

}

// "Beta Notes…" on a desktop with no browser (AppUnderTest's) says so in the window, with where
// the notes are, and "Copy path" copies that path as it is. A dictation started while the tray
// window has the focus closes it, so the words land in the window the user was in before.
TEST_F(TrayAppTest, BetaNotesWithoutABrowserSayWhereTheyAreAndADictationFromTheOpenWindowLandsInTheWindowBefore)
{
    testing::TextTarget target;
    ASSERT_TRUE(target.started());
    seedPastingSetup();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(iconInTray());
    ASSERT_TRUE(target.focus("text"));
    const auto window = openTrayWindow();
    ASSERT_TRUE(window) << log.toStdString();

    // "Beta Notes…" ends the updates column at the header's right (a pre-release build).
    x.click(window->topLeft() + QPoint(340, 49));
    const QString notes = QDir::cleanPath(QStringLiteral(SAYLOFT_SOURCE_DIR "/resources/beta-notes.html"));
    EXPECT_TRUE(pumpUntil([&] { return desktoptest::showsText("sayloft", UpdateTexts::noBrowserForBetaNotes(notes)); }, 10))
        << log.toStdString();
    pumpFor(0.5);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, 560).save(artifactsDir("tray") + "/beta-notes-no-browser.png"));
    // "Copy path" puts the path itself on the clipboard, as another application reads it.
    const auto copyPath = desktoptest::screenRectOf("sayloft", UpdateTexts::copyPath);
    ASSERT_TRUE(copyPath) << log.toStdString();
    x.click(copyPath->center());
    QString copied;
    EXPECT_TRUE(pumpUntil([&] {
        copied = target.send("clipboard").value_or(QString()).section(QStringLiteral(" text="), 1).section(QStringLiteral(" png="), 0, 0);
        return copied == notes;
    }, 5)) << copied.toStdString();
    EXPECT_TRUE(QFile::exists(copied));

    // Still open and focused: the talk key closes it, and the words land in the field before.
    ASSERT_TRUE(desktoptest::shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000));
    // The first dictation of a fresh home: it waits for its decoder, so one try lands.
    x.key(XK_Control_R, true);
    EXPECT_TRUE(pumpUntil([] { return !desktoptest::shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000); }, 5))
        << "the tray window closes when the dictation starts";
    const bool fed = playIntoMicrophone(goForward);
    pumpFor(0.3);
    x.key(XK_Control_R, false);
    ASSERT_TRUE(fed);
    EXPECT_TRUE(pumpUntil([&] { return target.text("text").value_or("").contains("Go forward 10 meters"); }, 20))
        << "field: " << target.text("text").value_or("").toStdString() << "\nlog:\n" << log.toStdString();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, 560).save(artifactsDir("tray") + "/dictated-from-open-window.png"));
}

TEST_F(TrayAppTest, EveryClickOnTheIconTogglesTheWindowAndTheSettingsWindowOpensCentredWithPickersThatLetTheWheelScroll)
{
    seedFinishedSetup();
    ASSERT_TRUE(launch());
    std::optional<QRect> icon;
    ASSERT_TRUE(pumpUntil([&] { return (icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64)) && icon->left() > 0; }, 10));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry(); // the screen less trayer's panel
    ASSERT_GT(work.top(), 0) << "the rig's panel reserves the top of the screen";

    // Ten clicks on the icon, at a person's pace: open, close, open, ... each time.
    // The tray may still move the icon while its panel settles: click where it is now.
    const auto clickIcon = [&] {
        if (const auto now = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64); now && now->left() > 0)
            icon = now;
        x.click(icon->center());
    };
    const auto trayWindowShown = [] { return desktoptest::shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000).has_value(); };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const bool open = i % 2 == 0;
        clickIcon();
        EXPECT_TRUE(pumpUntil([&] { return trayWindowShown() == open; }, 3)) << (open ? "did not open" : "did not close");
        pumpFor(0.5);
        EXPECT_EQ(trayWindowShown(), open) << "the window changed again without a click";
    }

    // Open, then a click on the desktop closes it; the next click on the icon opens it again at once.
    clickIcon();
    ASSERT_TRUE(pumpUntil(trayWindowShown, 3));
    pumpFor(0.5);
    x.click(QPoint(200, 600));
    ASSERT_TRUE(pumpUntil([&] { return !trayWindowShown(); }, 3)) << "a click elsewhere closes it";
    clickIcon();
    EXPECT_TRUE(pumpUntil(trayWindowShown, 3)) << "the click after a focus-out close opens it";
    // Closed by a second click, which leaves the pointer over the icon in the panel's corner.
    clickIcon();
    ASSERT_TRUE(pumpUntil([&] { return !trayWindowShown(); }, 3));

    // Launching again opens the settings window centred on the screen with the pointer (the only
    // one here), not where the pointer is nor wherever the window manager finds room: another
    // window already holds the middle of the screen. Its title bar is clear of the panel.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another application"));
    other.setGeometry(QRect(QPoint(0, 0), QSize(700, 560)).translated(work.center() - QPoint(350, 280)));
    other.show();
    ASSERT_TRUE(pumpUntil([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }, 5));
    QProcess again;
    again.start(app.program());
    ASSERT_TRUE(again.waitForFinished(10000));
    std::optional<desktoptest::ShownWindow> settingsWindow;
    ASSERT_TRUE(pumpUntil([&] { return (settingsWindow = desktoptest::shownOnScreen(QStringLiteral("\"Sayloft Settings\""), 300, 2000)).has_value(); }, 10))
        << log.toStdString();
    pumpFor(1.0); // placed and drawn
    settingsWindow = desktoptest::shownOnScreen(QStringLiteral("\"Sayloft Settings\""), 300, 2000);
    ASSERT_TRUE(settingsWindow);
    EXPECT_TRUE(work.contains(settingsWindow->frame)) << "frame " << settingsWindow->frame.x() << "," << settingsWindow->frame.y()
                                                      << " " << settingsWindow->frame.width() << "x" << settingsWindow->frame.height();
    EXPECT_GT(settingsWindow->frame.top(), work.top() - 1) << "the title bar is below the panel";
    EXPECT_LE(std::abs(settingsWindow->frame.center().x() - work.center().x()), 8);
    EXPECT_LE(std::abs(settingsWindow->frame.center().y() - work.center().y()), 8);
    // No taskbar entry of its own while the first-run setup is not open.
    const QString states = desktoptest::windowStates(settingsWindow->id);
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR") && states.contains("_NET_WM_STATE_SKIP_PAGER")) << states.toStdString();
    const QRect client = settingsWindow->client;
    const QImage top = QGuiApplication::primaryScreen()->grabWindow(0, client.x(), client.y(), client.width(), client.height()).toImage();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(artifactsDir("tray") + "/settings-opened-again.png"));

    // The mouse wheel down the General tab, over the column where its pickers sit: the page
    // scrolls past them and no setting changes.
    SettingsFile stored(settingsPath());
    const auto snapshot = [&] {
        return QStringList { stored.stringValue("cleanupLevel").value_or("-"), stored.stringValue("dictationMicrophoneSelection").value_or("-"),
            stored.stringValue("recordingMode").value_or("-"), stored.stringValue("hotkey").value_or("-") };
    };
    const QStringList before = snapshot();
    for (int y = client.top() + 90; y < client.bottom() - 20; y += 24) {
        for (const int column : { client.width() / 2, client.width() - 120 })
            x.click(QPoint(client.left() + column, y), 5);
        pumpFor(0.05);
    }
    pumpFor(0.5);
    EXPECT_EQ(snapshot(), before);
    const QImage scrolled = QGuiApplication::primaryScreen()->grabWindow(0, client.x(), client.y(), client.width(), client.height()).toImage();
    EXPECT_NE(scrolled, top) << "the page scrolled";
    EXPECT_TRUE(scrolled.save(artifactsDir("tray") + "/settings-after-wheel.png"));
}

TEST_F(TrayAppTest, TheKeyboardAloneWalksTheWindowInReadingOrderAndAWordAddedThereReachesTheNextDictation)
{
    seedFinishedSetup();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(pumpUntil([&] { const auto icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64); return icon && icon->left() > 0; }, 10));
    ASSERT_TRUE(openTrayWindow()) << log.toStdString();

    // What a screen reader announces as the focus moves: the names, not just the positions.
    const auto focusedName = [] {
        std::optional<desktoptest::FocusedElement> focused;
        pumpUntil([&] { return (focused = desktoptest::focusedElementOf(QStringLiteral("sayloft"))).has_value(); }, 3);
        return focused ? focused->name : QStringLiteral("(nothing focused)");
    };
    // Tab moves between controls and each picker is one stop, on its chosen segment; the arrow
    // keys move along a picker and choose as they go, as with any group of radio buttons.
    SettingsFile stored(settingsPath());
    EXPECT_EQ(focusedName(), "Dictate");
    x.tap(XK_Tab);
    EXPECT_EQ(focusedName(), "Tidy"); // the level chosen by default
    x.tap(XK_Right);
    EXPECT_EQ(focusedName(), "Format");
    EXPECT_TRUE(pumpUntil([&] { return stored.stringValue("cleanupLevel") == "format"; }, 5));
    x.tap(XK_Left);
    x.tap(XK_Left);
    EXPECT_EQ(focusedName(), "Off");
    EXPECT_TRUE(pumpUntil([&] { return stored.stringValue("cleanupLevel") == "none"; }, 5));
    x.tap(XK_Right);
    x.tap(XK_Right);
    EXPECT_EQ(focusedName(), "Format");
    EXPECT_TRUE(pumpUntil([&] { return stored.stringValue("cleanupLevel") == "format"; }, 5));
    // Setup is finished (no setup row), the Writing Tools row is disabled here and there are no
    // dictations yet: the next stops after the picker are the footer's.
    x.tap(XK_Tab);
    EXPECT_EQ(focusedName(), TrayWindowTexts::settings);
    x.tap(XK_Tab);
    EXPECT_EQ(focusedName(), TrayWindowTexts::quit);

    // Back to the tab picker, on to My Words, and a word pair typed and added there.
    x.tap(XK_Tab, true);
    x.tap(XK_Tab, true);
    EXPECT_EQ(focusedName(), "Format");
    x.tap(XK_Tab, true);
    ASSERT_EQ(focusedName(), "Dictate");
    x.tap(XK_Right);
    ASSERT_EQ(focusedName(), "My Words");
    pumpFor(0.3);
    x.tap(XK_Tab);
    ASSERT_EQ(focusedName(), TrayWindowTexts::iHear);
    x.type("forward");
    x.tap(XK_Tab);
    ASSERT_EQ(focusedName(), TrayWindowTexts::writeItAs);
    x.type("onward");
    x.tap(XK_Return);
    pumpFor(0.5);
    x.tap(XK_Escape);
    pumpFor(0.3);

    const auto dictated = dictate();
    ASSERT_TRUE(dictated) << log.toStdString();
    EXPECT_TRUE(dictated->text.contains("onward", Qt::CaseInsensitive)) << dictated->text.toStdString();
    EXPECT_FALSE(dictated->text.contains("forward", Qt::CaseInsensitive)) << dictated->text.toStdString();
}

TEST_F(TrayAppTest, TheWindowOpensUnderTheIconWhateverHeightItTookWhileClosed)
{
    seedFinishedSetup();
    ASSERT_TRUE(launch());
    std::optional<QRect> icon;
    ASSERT_TRUE(pumpUntil([&] { return (icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64)) && icon->left() > 0; }, 10));
    const auto shown = [] { return desktoptest::shownOnScreen(QStringLiteral("\"Sayloft\": (\"sayloft\""), 300, 2000); };
    SettingsFile stored(settingsPath());
    const QString followed = QStringLiteral("settings changed outside the app: ");

    // Fourteen opens. Before each of the first ten, while the window is closed, its height changes
    // through the settings file (as the settings window or the setup would change it): the level,
    // whose Format caption makes the window taller, or the end of setup, which takes the "Finish
    // quick setup" card away. In the last four it changes just after the click, while the window
    // manager is still taking the window in.
    bool format = false;
    bool finished = true;
    std::map<std::pair<bool, bool>, std::set<int>> heights; // by level Format and setup finished
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const bool whileOpening = i >= 10;
        const qsizetype seen = log.count(followed);
        const auto changeHeight = [&] {
            if (i % 2 == 0) {
                format = !format;
                stored.setString("cleanupLevel", format ? "format" : "light");
            } else {
                finished = !finished;
                stored.setBool("onboardingFinished", finished);
            }
        };
        if (!whileOpening) {
            changeHeight();
            ASSERT_TRUE(pumpUntil([&] { return log.count(followed) > seen; }, 10)) << "the application did not follow the file";
        }

        if (const auto now = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64); now && now->left() > 0)
            icon = now;
        x.click(icon->center());
        if (whileOpening)
            changeHeight();
        std::optional<desktoptest::ShownWindow> window;
        ASSERT_TRUE(pumpUntil([&] { return (window = shown()).has_value(); }, 5)) << "did not open";
        // Under the icon on every look until it stays put.
        const auto underIcon = [&](const QRect& r) {
            return r.left() <= icon->center().x() && r.right() >= std::min(icon->center().x(), 1279) && r.top() >= icon->bottom()
                && r.top() <= icon->bottom() + 30;
        };
        EXPECT_TRUE(underIcon(window->client)) << "opened at " << window->client.x() << "," << window->client.y();
        std::optional<desktoptest::ShownWindow> again;
        pumpUntil([&] {
            pumpFor(0.3);
            again = shown();
            if (again) {
                EXPECT_TRUE(underIcon(again->client)) << "moved to " << again->client.x() << "," << again->client.y();
            }
            const bool same = again && again->client == window->client;
            window = again;
            return same && log.count(followed) > seen;
        }, 10);
        ASSERT_GT(log.count(followed), seen) << "the application did not follow the file";
        ASSERT_TRUE(window);
        const QRect r = window->client;
        EXPECT_TRUE(underIcon(r)) << "stays at " << r.x() << "," << r.y();
        if (i == 0 || !underIcon(r)) {
            const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            EXPECT_TRUE(image.save(QStringLiteral("%1/tray-app-open-%2.png").arg(artifactsDir("tray")).arg(i)));
        }
        heights[{ format, finished }].insert(r.height());

        x.click(icon->center());
        ASSERT_TRUE(pumpUntil([&] { return !shown().has_value(); }, 5)) << "did not close";
    }
    // Each state kept one height, and they differ: the window really changed height between opens.
    std::set<int> all;
    for (const auto& [state, seen] : heights) {
        EXPECT_EQ(seen.size(), 1u);
        all.insert(seen.begin(), seen.end());
    }
    EXPECT_EQ(all.size(), heights.size());
}

} // namespace
} // namespace sayloft
