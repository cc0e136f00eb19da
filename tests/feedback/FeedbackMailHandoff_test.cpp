#include "feedback/FeedbackMailHandoff.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

// A stand-in for xdg-email: records its arguments, one per line, then exits with $STATUS.
QString writeRecorder(const QTemporaryDir& dir, int status, double seconds = 0)
{
    const QString path = dir.filePath(QString("mail-%1.sh").arg(status));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nsleep %1\nfor a in \"$@\"; do printf '%s\\n---\\n' \"$a\"; done > \"%2/args-$$\"\nexit %3\n")
                     .arg(seconds)
                     .arg(dir.path())
                     .arg(status)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

FeedbackEmailDraft draft() { return { "meet at ten", "", "", "", "2.1", "77", "Linux", QString("light") }; }

TEST(FeedbackMailHandoff, ArgumentsCarrySubjectBodyAttachmentAndRecipientLast)
{
    const QStringList with = FeedbackMailHandoff::arguments(draft(), "help@example.org", "Ana", QString("/c/Recording.wav"));
    EXPECT_EQ(with, (QStringList { "--utf8", "--subject", "Sayloft feedback, v2.1 (77)", "--body", draft().body(true, "Ana"),
                        "--attach", "/c/Recording.wav", "help@example.org" }));
    const QStringList without = FeedbackMailHandoff::arguments(draft(), "help@example.org", "Ana", std::nullopt);
    EXPECT_FALSE(without.contains("--attach"));
    EXPECT_EQ(without[4], draft().body(false, "Ana"));
}

TEST(FeedbackMailHandoff, TheCompletionFollowsTheExitStatus)
{
    QTemporaryDir dir;
    for (const auto& [status, expected] : { std::pair { 0, true }, std::pair { 3, false } }) {
        SCOPED_TRACE(status);
        FeedbackMailHandoff handoff(writeRecorder(dir, status));
        std::optional<bool> result;
        ASSERT_TRUE(handoff.open(draft(), "help@example.org", "Ana", std::nullopt, [&](bool ok) { result = ok; }));
        EXPECT_EQ(handoff.pending(), 1u);
        ASSERT_TRUE(testing::processEventsUntil([&] { return result.has_value(); }, 10));
        EXPECT_EQ(*result, expected);
        EXPECT_EQ(handoff.pending(), 0u);
    }
}

TEST(FeedbackMailHandoff, RefusesAFifthPendingHandOffAMissingCommandAndAnOptionLikeAddress)
{
    QTemporaryDir dir;
    FeedbackMailHandoff slow(writeRecorder(dir, 0, 0.5));
    int finished = 0;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](bool) { ++finished; }));
    bool fifthCalled = false;
    EXPECT_FALSE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](bool) { fifthCalled = true; }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished >= 1; }, 10));
    EXPECT_TRUE(slow.open(draft(), "help@example.org", "Ana", std::nullopt, [&](bool) { ++finished; }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished == 5; }, 10));
    EXPECT_FALSE(fifthCalled);

    FeedbackMailHandoff missing("sayloft-no-such-mail-command");
    EXPECT_FALSE(missing.open(draft(), "help@example.org", "Ana", std::nullopt, [](bool) {}));
    EXPECT_FALSE(slow.open(draft(), "--help", "Ana", std::nullopt, [](bool) {}));
}

} // namespace
} // namespace sayloft
