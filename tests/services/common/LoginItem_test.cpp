/*
 * Tests the autostart entry that LoginItem keeps in step with a wanted on or off state, and the
 * taskbar policy that WindowPresence derives from the set of open windows. status() sorts the
 * entry file into a state, and that state decides whether applyLoginItem() writes, removes or
 * leaves it. applyLoginItem() returns an error when it fails, so EXPECT_FALSE on its result means
 * success. The fixture points it at a temporary directory, away from the user's own autostart
 * folder.
 */
#include "platform/base/Log.h"
#include "services/common/LoginItem.h"
#include "services/common/WindowPresence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sayloft {
namespace {

using LoginItem::Status;

class LoginItemTest : public ::testing::Test {
protected:
    // The executable has to exist on disk, because an entry whose program is missing reads as
    // notFound instead of enabled.
    LoginItem::Target target() const
    {
        return { dir.filePath("autostart/sayloft.desktop"), QStringLiteral(SAYLOFT_TEST_HELPER_DIR "/defaults_writer") };
    }
    void writeEntry(const QString& text)
    {
        QDir().mkpath(dir.filePath("autostart"));
        QFile f(target().file);
        // ASSERT_TRUE works only in a function that returns void, and it leaves just this helper,
        // not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QString entryText() const
    {
        // A missing file reads as empty text, the same as an empty one.
        QFile f(target().file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
};

TEST_F(LoginItemTest, RegisteringWritesAnEntryThatStartsThisProgram)
{
    EXPECT_EQ(LoginItem::status(target()), Status::notRegistered);
    EXPECT_FALSE(LoginItem::applyLoginItem(true, target()));
    EXPECT_EQ(LoginItem::status(target()), Status::enabled);
    EXPECT_TRUE(entryText().contains("\nExec=" + target().executable + "\n")) << entryText().toStdString();
    EXPECT_TRUE(entryText().startsWith("[Desktop Entry]\nType=Application\nName=Sayloft\n"));

    EXPECT_FALSE(LoginItem::applyLoginItem(false, target()));
    EXPECT_FALSE(QFile::exists(target().file));
    EXPECT_FALSE(LoginItem::applyLoginItem(false, target())) << "nothing to do is no error";
}

TEST_F(LoginItemTest, StatesDecideWhatIsDone)
{
    struct Case {
        const char* name;
        QString entry;  // empty: no file
        Status status;
        bool wantOn;
        bool fileAfter;
        bool rewritten;
    };
    const QString ours = LoginItem::desktopEntry(target().executable);
    const QString moved = LoginItem::desktopEntry(dir.filePath("gone/sayloft"));
    // Hidden=true is the desktop entry key for treating an entry as deleted: the file stays, but
    // nothing is started from it.
    const QString switchedOff = ours + "Hidden=true\n";
    // Wanting it on rewrites whatever is not enabled. Wanting it off removes a broken entry but
    // keeps one that was switched off by hand, since that already starts nothing. The "# mine"
    // line makes an enabled entry differ from a freshly written one, so a needless rewrite would
    // show.
    const Case cases[] = {
        { "enabled, want on: untouched", ours + "# mine\n", Status::enabled, true, true, false },
        { "program moved, want on: written again", moved, Status::notFound, true, true, true },
        { "switched off, want on: written again", switchedOff, Status::notRegistered, true, true, true },
        { "absent, want off: nothing", QString(), Status::notRegistered, false, false, false },
        { "switched off, want off: left to the user", switchedOff, Status::notRegistered, false, true, false },
        { "program moved, want off: removed", moved, Status::notFound, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without an entry write no file, so the one from the row before has to go first.
        QFile::remove(target().file);
        if (!c.entry.isEmpty())
            writeEntry(c.entry);
        EXPECT_EQ(LoginItem::status(target()), c.status);
        EXPECT_FALSE(LoginItem::applyLoginItem(c.wantOn, target()));
        EXPECT_EQ(QFile::exists(target().file), c.fileAfter);
        if (c.fileAfter) {
            EXPECT_EQ(entryText() == ours, c.rewritten || c.entry == ours);
        }
    }
}

TEST_F(LoginItemTest, AFifoInThePlaceOfTheEntryNeverHoldsTheLaunch)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("autostart")));
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a
    // status() that simply opened this path would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target().file).constData(), 0600), 0);
    EXPECT_EQ(LoginItem::status(target()), Status::notFound);
    EXPECT_FALSE(LoginItem::applyLoginItem(false, target()));
    EXPECT_FALSE(QFileInfo::exists(target().file)) << "it starts nothing, so it goes like a broken entry";
}

TEST_F(LoginItemTest, AFailedRegistrationIsLoggedAndReturned)
{
    // Static, because the lambda captures nothing. It therefore outlives the test, and clear() is
    // needed when the test is repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    applog::setSinkForTesting([](applog::Level, std::string_view line) { lines.emplace_back(line); });
    // A folder where the entry should be cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(target().file));
    const auto error = LoginItem::applyLoginItem(true, target());
    // The sink is taken out before the assertions, since a failing ASSERT returns at once and
    // would leave it installed for later tests.
    applog::setSinkForTesting(nullptr);
    ASSERT_TRUE(error);
    ASSERT_EQ(lines.size(), 1u);
    // rfind() with position 0 can match only at the start, so this is a prefix check; the text
    // after it is left open.
    EXPECT_EQ(lines[0].rfind("login item apply failed wantOn=true: ", 0), 0u) << lines[0];
}

TEST(LoginItemExec, ArgumentsAreQuotedAndEscapedAsTheEntryFormatSays)
{
    struct Case {
        QString argument;
        QString exec;
    };
    // Two layers of escaping apply. Inside quotes, a backslash goes before each quotation mark,
    // backtick, dollar sign and backslash; then the string escape doubles every backslash. One
    // backslash in a path thus becomes four, and a dollar sign gets two in front. A newline passes
    // only the second layer and becomes \n. A percent sign is doubled because it would start a
    // field code, and it needs no quotes.
    const Case cases[] = {
        { "/usr/bin/sayloft", "/usr/bin/sayloft" },
        { "/opt/My Apps/sayloft", R"("/opt/My Apps/sayloft")" },
        { "/home/a/100%/sayloft", "/home/a/100%%/sayloft" },
        { R"(/tmp/a"b)", R"("/tmp/a\\"b")" },
        { R"(/tmp/back\slash)", R"("/tmp/back\\\\slash")" },
        { "/tmp/$HOME`x`", R"("/tmp/\\$HOME\\`x\\`")" },
        { "/tmp/semi;colon", R"("/tmp/semi;colon")" },
        { "/tmp/new\nline", R"("/tmp/new\nline")" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginItem::execLine({ c.argument }), c.exec) << c.argument.toStdString();
        EXPECT_EQ(LoginItem::parseExecLine(c.exec), QStringList { c.argument }) << c.exec.toStdString();
    }
    EXPECT_EQ(LoginItem::parseExecLine(R"("unterminated)"), std::nullopt);
}

TEST(WindowPresence, TheTaskbarEntryStaysWhileARegisteredWindowIsOpen)
{
    std::vector<ActivationPolicy> seen;
    setActivationPolicyHandler([&](ActivationPolicy p) { seen.push_back(p); });
    auto& keys = WindowPresence::openWindowKeys();
    keys.insert(WindowPresence::onboardingKey);
    keys.insert(WindowPresence::writingToolsReviewKey);
    // The handler hears this call too, which gives the first regular in seen.
    setActivationPolicy(ActivationPolicy::regular);

    WindowPresence::windowClosed(WindowPresence::onboardingKey);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::regular);
    WindowPresence::windowClosed(WindowPresence::writingToolsReviewKey);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::accessory);
    // Closing an unknown key with no window open still sends accessory, though the policy is
    // already that, hence the second one in seen.
    WindowPresence::windowClosed("never-opened");
    EXPECT_EQ(seen, (std::vector { ActivationPolicy::regular, ActivationPolicy::accessory, ActivationPolicy::accessory }));
    // The handler holds a reference to seen, so it has to be removed before the vector goes out of
    // scope.
    setActivationPolicyHandler(nullptr);
}

} // namespace
} // namespace sayloft
