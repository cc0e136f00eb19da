/*
 * Swaps the log's sink for one that stores lines in memory, logs at three levels, then compares
 * the stored levels and texts.
 */
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sayloft {
namespace {

// Outside the test because the sink lambda captures nothing; cleared at the start so that earlier
// lines don't count.
std::vector<std::pair<applog::Level, std::string>> captured;

TEST(ApplicationLog, LinesKeepTheirLevelAndBooleansPrintAsWords)
{
    captured.clear();
    applog::setSinkForTesting([](applog::Level level, std::string_view line) { captured.emplace_back(level, line); });
    applog::info(std::string("login item apply failed wantOn=") + applog::boolText(true));
    applog::error("insert outcome=copiedToClipboard");
    applog::debug(std::string("restore skipped changed=") + applog::boolText(false));
    // Taken out before the assertions, since a failing ASSERT returns from the test at once.
    applog::setSinkForTesting(nullptr);

    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0], std::make_pair(applog::Level::normal, std::string("login item apply failed wantOn=true")));
    EXPECT_EQ(captured[1].first, applog::Level::error);
    EXPECT_EQ(captured[2], std::make_pair(applog::Level::debug, std::string("restore skipped changed=false")));
}

} // namespace
} // namespace sayloft
