// The quit while a worker still has a result or a cancellation to hand to the main thread: the
// application object goes first (a process of its own does it), and the late hand-over is dropped
// instead of reaching the main thread's gone inbox (AddressSanitizer reports and fails the exit).
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(QuitWithHopPending, ALateHandOverToTheMainThreadIsDroppedSafely)
{
    for (const char* mode : { "queue", "cancel" }) {
        SCOPED_TRACE(mode);
        QProcess helper;
        helper.start(QStringLiteral(SAYLOFT_TEST_HELPER_DIR "/quit_with_hop_pending"), { QString::fromLatin1(mode) });
        ASSERT_TRUE(helper.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(helper.readAllStandardError());
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Sanitizer"))) << errors.toStdString();
        // Nothing resumed: the main thread's loop is gone.
        EXPECT_EQ(helper.readAllStandardOutput(), QByteArray());
    }
}

} // namespace
} // namespace sayloft
