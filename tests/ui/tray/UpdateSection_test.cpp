// The tray window's updates column and update-ready card: what each update state shows, and
// the two actions over a real update model on a fake package manager; the line shown when the
// beta notes could not be opened.
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/updates/UpdateReadyTexts.h"
#include "services/updates/UpdaterModel.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/UpdateColumn.h"
#include "ui/tray/UpdateReadyCard.h"
#include "ui/tray/UpdateSectionPresentation.h"
#include "ui/tray/UpdateTexts.h"

#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakePackageUpdates.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <tuple>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace UpdateSectionPresentation;
using State = UpdatePresentationState;

// Calls look() with plain values, without a model or a widget. The button's enabled state follows
// canCheck; the rows that show a text or nothing stay disabled even when a check would be
// possible.
TEST(UpdateSectionPresentation, EachStateShowsItsVersionLineRowAndCard)
{
    struct Case {
        State state;
        bool canCheck;
        QString versionLine;
        Row row;
        QString rowText;
        bool rowEnabled;
        // Holds the version as the state carries it, "v1.0" included, whereas the version line
        // adds a "v" only when there is none. No value means no card.
        std::optional<QString> card;
    };
    const QString v = "v0.1.0 (1)";
    const std::vector<Case> cases {
        { State::ready("1.0"), true, v + " \u2192 v1.0", Row::nothing, "", false, "1.0" },
        { State::ready("v1.0"), true, v + " \u2192 v1.0", Row::nothing, "", false, "v1.0" }, // no second "v"
        { State::installing("1.0"), true, v, Row::text, "Installing update\u2026", false, std::nullopt },
        { State::updated("1.0"), true, v, Row::text, "Updated to 1.0", false, std::nullopt },
        { State::error("disk full"), true, v, Row::checkButton, "Try update again", true, std::nullopt },
        { State::error("disk full"), false, v, Row::checkButton, "Try update again", false, std::nullopt },
        { State::current(), true, v, Row::checkButton, "Check for Updates\u2026", true, std::nullopt },
        { State::current(), false, v, Row::checkButton, "Check for Updates\u2026", false, std::nullopt },
        { State::checking(), true, v, Row::text, "Checking for updates\u2026", false, std::nullopt },
    };
    for (const Case& c : cases) {
        // Adds the state's kind to each failure in this pass. The two error rows and the two
        // current rows share a kind, so canCheck has to tell them apart.
        SCOPED_TRACE(static_cast<int>(c.state.kind));
        // The fourth argument turns the beta notes on; the unavailable reason, the install route
        // and the refusal text stay at their defaults.
        const Look l = look(c.state, c.canCheck, v, true);
        EXPECT_EQ(l.versionLine, c.versionLine);
        EXPECT_EQ(l.row, c.row);
        EXPECT_EQ(l.rowText, c.rowText);
        EXPECT_EQ(l.rowEnabled, c.rowEnabled);
        EXPECT_EQ(l.cardVersion, c.card);
        EXPECT_FALSE(l.rowText.contains("disk full")) << "the error message is not shown";
    }
    const Look ready = look(State::ready("1.0"), true, v, true);
    // The spoken form replaces the arrow of the visible line with a sentence, since a screen
    // reader may skip or misread the sign.
    EXPECT_EQ(ready.versionAccessible, "Version " + v + ". Version 1.0 is ready to install.");
    EXPECT_TRUE(ready.versionEmphasised);
    EXPECT_EQ(look(State::updated("1.0"), true, v, true).rowAccessible, "Updated to version 1.0");
    EXPECT_TRUE(look(State::current(), true, v, true).showsBetaNotes);
    EXPECT_FALSE(look(State::current(), true, "v1.4 (57)", false).showsBetaNotes) << "a release build";
    // Only a ready update is shown to have a tooltip here; with nothing pending the string is
    // empty, which Qt treats as no tooltip.
    EXPECT_TRUE(look(State::current(), true, v, true).versionHelp.isEmpty());

    // A ready update: the card and the version line's tooltip say what its route will do.
    const std::tuple<UpdateInstallRoute, QString, QString> routes[] = {
        { UpdateInstallRoute::atQuit, "Version 1.0 is downloaded. It will install automatically when you quit Sayloft.",
            "It will install automatically when you quit Sayloft." },
        { UpdateInstallRoute::atRestart, "Version 1.0 is downloaded. It will install automatically when you restart your computer.",
            "It will install automatically when you restart your computer." },
        { UpdateInstallRoute::whenAsked, "Version 1.0 is downloaded. Install and Reopen asks for an administrator's password.",
            "Install and Reopen asks for an administrator's password." },
    };
    // The tooltip is the card's text without its first sentence, so a change of wording for a
    // route has to be made in both.
    for (const auto& [route, card, help] : routes) {
        const Look l = look(State::ready("1.0"), true, v, true, std::nullopt, route);
        EXPECT_EQ(l.cardText, card);
        EXPECT_EQ(l.versionHelp, help);
        EXPECT_EQ(l.row, Row::nothing);
    }
    // After a refused or cancelled "Install and Reopen" the row says why; the card stays.
    const Look refused = look(State::ready("1.0"), true, v, true, std::nullopt, UpdateInstallRoute::whenAsked, "The update was cancelled.");
    // The refusal text turns the row from nothing into a text, while the state is still ready,
    // which is why the card keeps its version.
    EXPECT_EQ(refused.row, Row::text);
    EXPECT_EQ(refused.rowText, "The update was cancelled.");
    EXPECT_EQ(refused.cardVersion, "1.0");

    // Updates that cannot run at all say why in one line, instead of a button that cannot work.
    const std::pair<Unavailable, QString> reasons[] = { { Unavailable::notFromPackage, UpdateTexts::notFromPackage },
        { Unavailable::noPackageManager, UpdateTexts::noPackageManager } };
    // The reason outranks the state: an error would give the "Try update again" button, but with a
    // reason set the row is a text, and the error's own message is not used.
    for (const auto& [reason, text] : reasons) {
        const Look l = look(State::error("Updates are unavailable right now."), false, v, true, reason);
        EXPECT_EQ(l.row, Row::text);
        EXPECT_EQ(l.rowText, text);
        EXPECT_EQ(l.rowTone, Tone::secondary);
    }
}

// Builds a real UpdaterModel on fakes and leaves it in the middle of its launch cycle: the probe
// and the refresh are answered, the find is not. Each test answers the find itself and so chooses
// whether an update exists.
class UpdateSectionTest : public ::testing::Test {
protected:
    UpdateSectionTest() : defaults(home.configHome() + "/sayloft/defaults.json")
    {
        // The model has to exist before the answers below, because they reply to requests it
        // makes. The callback counts relaunches and reports success, as the counter is already
        // above zero when compared.
        model = std::make_unique<UpdaterModel>(defaults, packages, notifications,
            UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", [this] { return ++relaunches > 0; } });
        packages.answer("probe");
        packages.answer("refresh");
    }

    // Declared first because the settings path is built from it in the constructor's initialiser
    // list, which runs in declaration order.
    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults;
    testing::FakePackageUpdates packages;
    testing::FakeDesktopNotifications notifications;
    // Declared after the fakes and the settings it is built on, so it is destroyed before them.
    std::unique_ptr<UpdaterModel> model;
    int relaunches = 0;
};

TEST_F(UpdateSectionTest, TheCheckButtonFollowsCanCheckAndStartsACheck)
{
    // The window comes before the column, so the column is destroyed first and leaves its parent.
    // In the other order the window would delete a child that lives on the stack.
    QWidget window;
    UpdateColumn column(*model, {}, &window);
    window.show();
    // The find is still unanswered, and a second check must not start while the first one runs.
    EXPECT_FALSE(column.checkButton()->isEnabled()) << "the launch cycle is still running";
    packages.answer("find");
    ASSERT_TRUE(column.checkButton()->isEnabled());
    EXPECT_EQ(column.checkButton()->text(), UpdateTexts::checkForUpdates);
    column.checkButton()->click();
    // isHidden() reads the widget's own flag, so the result does not depend on whether its parents
    // are shown.
    EXPECT_TRUE(column.checkButton()->isHidden());
    EXPECT_EQ(column.stateLine()->text(), UpdateTexts::checking);
    // One refresh belongs to the launch cycle, the second to the click.
    EXPECT_EQ(packages.count("refresh"), 2);
}

// Follows an update from found through prepared and downloaded to the rights answer, and only that
// last step makes it ready. The card and the column watch the same model, so each step is checked
// on both.
TEST_F(UpdateSectionTest, TheCardInstallsOnlyAReadyUpdate)
{
    QWidget window;
    UpdateReadyCard card(*model, &window);
    UpdateColumn column(*model, {}, &window);
    window.show();
    EXPECT_TRUE(card.isHidden());
    packages.answer("find", testing::found("sayloft", "1.0-1"));
    packages.answer("prepared");
    packages.answer("download");
    EXPECT_TRUE(card.isHidden()) << "nothing is said before the policy answered";
    packages.answerRights({ false, true });
    ASSERT_FALSE(card.isHidden());
    // With the rights { false, true } the route comes out as a restart, which decides both this
    // text and the tooltip on the version line.
    EXPECT_EQ(card.bodyLabel()->text(), "Version 1.0 is downloaded. It will install automatically when you restart your computer.");
    EXPECT_EQ(column.versionLine()->toolTip(), UpdateReadyTexts::installsAtRestart);
    // Clicked twice to imitate a double click: the first click moves the model to installing, and
    // the second must not send another install request, hence the count of 1 below.
    card.installButton()->click();
    card.installButton()->click();
    EXPECT_EQ(model->presentation(), State::installing("1.0"));
    EXPECT_TRUE(card.isHidden());
    EXPECT_EQ(packages.count("install"), 1);

    // The desktop's password dialog was cancelled: the column says so, the card offers it again.
    packages.answer("install", testing::failed("The update was cancelled.", 17));
    // A failed install goes back to ready and not to the error state, so the update need not be
    // downloaded again.
    EXPECT_FALSE(card.isHidden());
    EXPECT_FALSE(column.stateLine()->isHidden());
    EXPECT_EQ(column.stateLine()->text(), "The update was cancelled.");
    card.installButton()->click();
    // The refusal does not block a retry: the count goes from 1 to 2, and the installing text
    // replaces the cancelled line.
    EXPECT_EQ(packages.count("install"), 2);
    EXPECT_EQ(column.stateLine()->text(), UpdateTexts::installing);
}

TEST(UpdateSectionStartFailureTest, OutsideItsPackageTheColumnSaysSoInsteadOfOfferingACheck)
{
    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    testing::FakePackageUpdates packages;
    testing::FakeDesktopNotifications notifications;
    // The second setting is false here and true in the fixture; that alone makes the column give
    // the reason at once, with no request answered.
    UpdaterModel model(defaults, packages, notifications, UpdaterModel::Config { "sayloft", false, home.dataHome() + "/Sayloft", {} });
    QWidget window;
    UpdateColumn column(model, {}, &window);
    window.show();
    EXPECT_TRUE(column.checkButton()->isHidden());
    EXPECT_EQ(column.stateLine()->text(), UpdateTexts::notFromPackage);

    // A package manager that never answers the probe.
    testing::FakePackageUpdates silent;
    // Gets a fake of its own, so that nothing answered elsewhere can end the wait for the probe.
    UpdaterModel unanswered(defaults, silent, notifications, UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", {} });
    UpdateColumn second(unanswered, {}, &window);
    // Needed because Qt does not show a child added to a window that is already visible.
    second.show();
    // Moves the fake time by exactly the limit, so the probe counts as failed on reaching it, not
    // only after passing it.
    clock.advance(UpdaterModel::probeLimitSeconds);
    EXPECT_TRUE(second.checkButton()->isHidden());
    EXPECT_EQ(second.stateLine()->text(), UpdateTexts::noPackageManager);
}

// The column learns of the closing from its window: hiding the parent hides the child, and that
// clears an "updated" state in the model itself, not just in the label.
TEST_F(UpdateSectionTest, UpdatedTurnsIntoNothingToReportWhenTheWindowCloses)
{
    packages.answer("find");
    QWidget window;
    UpdateColumn column(*model, {}, &window);
    window.show();
    // Sets the state directly, which spares the test a whole install; the find was answered first
    // so that the launch cycle is over and cannot replace it.
    model->setPresentation(State::updated("1.0"));
    EXPECT_EQ(column.stateLine()->text(), "Updated to 1.0");
    window.hide();
    EXPECT_EQ(model->presentation(), State::current());

    window.show();
    // An error still needs the user's attention, so closing the window must leave it for the next
    // showing.
    model->setPresentation(State::error("x"));
    window.hide();
    EXPECT_EQ(model->presentation(), State::error("x")) << "other states stay";
}

// Beta notes no browser could show: the line says where they are, and what "Copy path" copies
// (through the clipboard the paste uses) is that path as it is, a file that exists, though the
// line breaks a long path anywhere.
TEST_F(UpdateSectionTest, TheBetaNotesProblemCopiesTheNotesPathAsItIs)
{
    const QString folder = home.root() + "/usr/share/sayloft/a-rather-long-folder-name-that-will-not-fit-on-one-line";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString notes = folder + "/beta-notes.html";
    QFile file(notes);
    // Creates an empty file, enough for the existence check at the end; opening does not create
    // folders, so the path had to be made first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    AppSettings settings(defaults, [](bool) {});
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    // Declared before the model and the content because the copy hook keeps a reference to it.
    std::vector<QString> copied;
    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event) {};
    hooks.copyText = [&](const QString& text) { copied.push_back(text); };
    TrayWindowContentModel trayModel(settings, history, hooks);
    TrayWindowContent content(trayModel, dictionary);
    content.showUpdates(*model, {});
    // isVisible() is true only when the parents are shown too, so without this the later check for
    // a visible button would fail.
    content.show();
    ASSERT_FALSE(content.copyBetaNotesPathButton()->isVisible());

    content.showBetaNotesProblem(UpdateTexts::noBrowserForBetaNotes(notes), notes);
    ASSERT_TRUE(content.copyBetaNotesPathButton()->isVisible());
    EXPECT_EQ(content.copyBetaNotesPathButton()->text(), UpdateTexts::copyPath);
    // The accessible name carries the message without break marks, so a screen reader gets the
    // path unbroken.
    EXPECT_EQ(content.betaNotesMessage()->accessibleName(), UpdateTexts::noBrowserForBetaNotes(notes));
    // Nothing else copies the line, whose drawn text holds the break marks.
    EXPECT_FALSE(content.betaNotesMessage()->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
    content.copyBetaNotesPathButton()->click();
    // An ASSERT, because front() on an empty vector below would be undefined. Comparing the whole
    // vector also proves that one click copies once.
    ASSERT_EQ(copied, std::vector<QString> { notes });
    EXPECT_TRUE(QFile::exists(copied.front()));

    content.reset();
    EXPECT_FALSE(content.copyBetaNotesPathButton()->isVisible()) << "gone at the next showing";
}

} // namespace
} // namespace sayloft
