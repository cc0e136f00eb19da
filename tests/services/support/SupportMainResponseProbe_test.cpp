// The monitor's decisions on a fake timeline: each case is a run of ticks and answers at given
// uptimes, with what each one reports.
#include "services/support/SupportMainResponseProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sayloft {
namespace {

enum class Op { tick, pong };

// One entry of a timeline. A field left at its default is still checked for its own kind of step,
// so a tick without a delay or gap asserts that neither is reported.
struct Step {
    Op op;
    double at;
    // tick: whether it pings, the delay and gap it reports; pong: the recovered value.
    bool ping = false;
    std::optional<int64_t> delay;
    std::optional<int64_t> gap;
    std::optional<int64_t> recovered;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

Step tick(double at, bool ping, std::optional<int64_t> delay = std::nullopt, std::optional<int64_t> gap = std::nullopt)
{
    return { Op::tick, at, ping, delay, gap, std::nullopt };
}
// Leaving out the recovered value asserts that this answer records nothing, which differs from a
// recorded wait of 0.
Step pong(double at, std::optional<int64_t> recovered = std::nullopt)
{
    return { Op::pong, at, false, std::nullopt, std::nullopt, recovered };
}

TEST(SupportMainResponseProbe, DecisionsOnAFakeTimeline)
{
    // The blocked case pings at 2; the tick at 6 has waited only 4 s, the one at 8 reports 6000,
    // and the answer at 14 gives 14 - 2 = 12000. After a gap at 62 the wait counts from 62, so the
    // tick at 67 reports 5000 and the answer at 68 gives 6000. In the 8 s case the tick at 10 is
    // exactly 8 s after the one at 2, while 18.0001 is just over and gives a gap, cut to 8000.
    const std::vector<Case> cases = {
        { "a main thread that answers within 5 s reports nothing",
            { tick(2, true), pong(2.01), tick(4, true), pong(8.9), tick(10, true) } },
        { "blocked for 12 s: one delay at the first tick 5 s after the ping, then the full wait once",
            { tick(2, true), tick(4, false), tick(6, false), tick(8, false, 6000), tick(10, false), tick(12, false),
                pong(14, 12000), tick(16, true) } },
        { "a ping unanswered for exactly 5 s is reported",
            { tick(10, true), tick(15, false, 5000) } },
        { "a tick 60 s after the previous is a gap, and the outstanding ping's wait restarts there",
            { tick(2, true), tick(62, false, std::nullopt, 60000), tick(64, false), tick(67, false, 5000), pong(68, 6000) } },
        { "a gap after a recorded delay clears it: the answer records nothing, and 5 s more report again",
            { tick(2, true), tick(8, false, 6000), tick(20, false, std::nullopt, 12000), pong(21) } },
        { "after a gap the unanswered ping is reported anew 5 s later",
            { tick(2, true), tick(8, false, 6000), tick(20, false, std::nullopt, 12000), tick(22, false), tick(25, false, 5000) } },
        { "a tick interval of exactly 8 s is not a gap",
            { tick(2, true), pong(2.1), tick(10, true), pong(10.1), tick(18.0001, true, std::nullopt, 8000) } },
        { "an answer without an outstanding report records nothing and the next tick pings",
            { pong(1), tick(2, true), pong(3), pong(4), tick(6, true) } },
        { "an answer that comes no later than its ping's reported time gives 0",
            { tick(2, true), tick(7, false, 5000), pong(1, 0) } },
        { "a delay longer than about 24.8 days is capped",
            { tick(0, true), tick(7, false, 7000), tick(7.5, false), tick(8, false), pong(3e6, 2147483647) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh probe for each case, since the outstanding ping, the reported delay and the last
        // tick carry over from step to step.
        SupportMainResponseProbe probe;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (s.op == Op::tick) {
                const auto r = probe.tick(s.at);
                EXPECT_EQ(r.sendPing, s.ping);
                EXPECT_EQ(r.delayMilliseconds, s.delay);
                EXPECT_EQ(r.gapMilliseconds, s.gap);
            } else {
                EXPECT_EQ(probe.pong(s.at), s.recovered);
            }
        }
    }
}

TEST(SupportMainResponseProbe, MillisecondsTruncateAndCap)
{
    // 6.0129 s is 6012.9 ms and loses its fraction, a negative time becomes 0, and 2147483.648 s
    // is one millisecond above the largest 32-bit signed value, so it is capped.
    const std::pair<double, int64_t> cases[] = {
        { 6.0129, 6012 }, { 0.0, 0 }, { -1.0, 0 }, { 2147483.648, 2147483647 }, { 1e12, 2147483647 },
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(SupportMainResponseProbe::milliseconds(seconds), expected) << seconds;
}

} // namespace
} // namespace sayloft
