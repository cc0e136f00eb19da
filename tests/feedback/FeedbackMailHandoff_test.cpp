/*
 * Tests the hand-off of a feedback draft to a mail command: the arguments it gets, how its exit
 * status and error output become a result, and when a hand-off is refused. Instead of the real
 * command the tests run small shell scripts from writeRecorder, which exit with a chosen status
 * and message. Results arrive through the event loop, so each test has to process events until the
 * completion has run.
 */
#include "feedback/FeedbackMailHandoff.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

// A stand-in for xdg-email: records its arguments, one per line, writes `said` to standard
// error, then exits with `status`.
QString writeRecorder(const QTemporaryDir& dir, int status, double seconds = 0, const QString& said = {})
{
    // Keeps file names apart when two scripts share an exit status.
    static int made = 0;
    const QString path = dir.filePath(QString("mail-%1-%2.sh").arg(status).arg(++made));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The text goes in last because arg() fills the lowest numbered marker left: a "%20" in it
    // would be taken for a marker by a later arg(). It lands between double quotes in the script,
    // so it must not hold a double quote, dollar sign, backtick or backslash. `$$` is the shell's
    // process id, which gives each run its own file.
    script.write(QString("#!/bin/sh\nsleep %1\nfor a in \"$@\"; do printf '%s\\n---\\n' \"$a\"; done > \"%2/args-$$\"\n"
                         "printf '%s\\n' \"%4\" >&2\nexit %3\n")
                     .arg(seconds)
                     .arg(dir.path())
                     .arg(status)
                     .arg(said)
                     .toUtf8());
    // Must come before the script is run: closing writes out buffered text, and Linux refuses to
    // execute a file that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

FeedbackEmailDraft draft() { return { "meet at ten", "", "", "", "2.1", "77", "Linux", QString("light") }; }

TEST(FeedbackMailHandoff, ArgumentsCarrySubjectBodyAttachmentAndRecipientLast)
{
    const QStringList with = FeedbackMailHandoff::arguments(draft(), "help@example.org", "Ana", QString("/c/Recording.wav"));
    // The body differs with the attachment: with one it says that a recording is included, without
    // one that there is none.
    EXPECT_EQ(with, (QStringList { "--utf8", "--subject", "Sayloft feedback, v2.1 (77)", "--body", draft().body(true, "Ana"),
                        "--attach", "/c/Recording.wav", "help@example.org" }));
    const QStringList without = FeedbackMailHandoff::arguments(draft(), "help@example.org", "Ana", std::nullopt);
    EXPECT_FALSE(without.contains("--attach"));
    // Index 4 is the value after "--body", behind "--utf8", "--subject" and the subject.
    EXPECT_EQ(without[4], draft().body(false, "Ana"));
}

TEST(FeedbackMailHandoff, TheCompletionTellsTheCauseFromTheExitStatusAndWhatWasSaid)
{
    // Measured on Debian 12: with no mail application xdg-email exits 3 ("no method available
    // for opening 'mailto:…'"); on GNOME it runs gio, and exits 4 with gio's words.
    using R = HandoffResult;
    struct Case {
        const char* name;
        int status;
        QString said;
        R expected;
    };
    // Status 0 and status 3 decide by themselves. Status 4 can mean either, so the text counts: it
    // is a missing application only when gio says so about a link such as mailto. "Operation not
    // supported" from another program, or from gio about a file, stays a plain failure.
    const Case cases[] = {
        { "handed off", 0, {}, R::handedOff },
        { "xdg-email: a required tool could not be found", 3, "xdg-email: no method available for opening 'mailto:help@example.org'",
            R::noApplication },
        { "status 3 with nothing said", 3, {}, R::noApplication },
        { "the desktop's opener has no mailto handler", 4,
            "gio: mailto:help@example.org: No application is registered as handling this file", R::noApplication },
        { "GNOME's gio on Debian 12: no application takes mailto", 4,
            "gio: mailto:help@example.org?subject=Sayloft: Operation not supported", R::noApplication },
        { "gio's line after xdg-email's own noise, as on a fresh Debian 12 GNOME session", 4,
            "grep: /usr/share/applications//: Is a directory\n"
            "gio: mailto:help@example.org?subject=Sayloft%20feedback&body=b: Operation not supported",
            R::noApplication },
        { "GNOME's gio with no application for the link's scheme", 4,
            "gio: https://example.org/notes: Failed to find default application for content type "
            "\u2018x-scheme-handler/https\u2019",
            R::noApplication },
        // The same words are the system's text (EOPNOTSUPP) for anything refused elsewhere.
        { "the system's text from another failure", 4, "xdg-email: cannot write /tmp/draft: Operation not supported",
            R::failed },
        { "the system's text alone", 1, "Operation not supported", R::failed },
        { "gio's words of a file it could not read", 4,
            "gio: file:///c/Recording.wav: Error when getting information for file \u201c/c/Recording.wav\u201d: "
            "Operation not supported",
            R::failed },
        { "the action failed for another reason", 4, "xdg-email: the mail client crashed", R::failed },
        { "a syntax error", 1, "xdg-email: unexpected option '--utf8'", R::failed },
        { "an attachment that is not there", 2, "xdg-email: file '/c/Recording.wav' does not exist", R::failed },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tried first without a process, so a failure only in the second half points at how the
        // error output is collected.
        EXPECT_EQ(DesktopHandoff::resultOf(c.status, c.said.toUtf8()), c.expected);
        // And through a real process: its error output reaches the decision.
        FeedbackMailHandoff handoff(writeRecorder(dir, c.status, 0, c.said));
        std::optional<R> result;
        ASSERT_TRUE(handoff.open(draft(), "help@example.org", "Ana", std::nullopt, [&](R r) { result = r; }));
        // The result cannot have arrived yet, because no events have been processed since open.
        EXPECT_EQ(handoff.pending(), 1u);
        ASSERT_TRUE(testing::processEventsUntil([&] { return result.has_value(); }, 10));
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(handoff.pending(), 0u);
    }
}

TEST(FeedbackMailHandoff, RefusesAFifthPendingHandOffAMissingCommandAndAnOptionLikeAddress)
{
    QTemporaryDir dir;
    // The half-second sleep keeps the first four hand-offs pending while the fifth is tried.
    FeedbackMailHandoff slow(writeRecorder(dir, 0, 0.5));
    int finished = 0;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](HandoffResult) { ++finished; }));
    bool fifthCalled = false;
    EXPECT_FALSE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](HandoffResult) { fifthCalled = true; }));
    // One finished hand-off frees a place, so the next open is accepted. The total then reaches
    // five: the first four and this one.
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished >= 1; }, 10));
    EXPECT_TRUE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](HandoffResult) { ++finished; }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished == 5; }, 10));
    // A refused hand-off reports only through the return value; its completion is never called.
    EXPECT_FALSE(fifthCalled);

    FeedbackMailHandoff missing("sayloft-no-such-mail-command");
    EXPECT_FALSE(missing.open(draft(), "help@example.org", "Ana", std::nullopt, [](HandoffResult) {}));
    // Nothing is pending on `slow` by now, so the refusal comes from the address, which the
    // command would read as an option.
    EXPECT_FALSE(slow.open(draft(), "--help", "Ana", std::nullopt, [](HandoffResult) {}));
}

} // namespace
} // namespace sayloft
