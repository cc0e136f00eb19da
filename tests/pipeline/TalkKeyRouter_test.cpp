/*
 * Checks the talk key's routing against its full table: two modes, two edges, recording or not,
 * which makes 2 x 2 x 2 = 8 rows. In hold mode the edge alone decides, down for begin and up for
 * end. In toggle mode only the down edge acts, and the recording state picks begin or end.
 */
#include "pipeline/TalkKeyRouter.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Edge = TalkKeyRouter::Edge;
using Action = TalkKeyRouter::Action;

TEST(TalkKeyRouter, EachEdgeByModeAndRecordingState)
{
    struct Case {
        RecordingMode mode;
        Edge edge;
        bool recording;
        Action expected;
    };
    const Case cases[] = {
        { RecordingMode::hold, Edge::down, false, Action::begin },
        { RecordingMode::hold, Edge::down, true, Action::begin }, // the controller ignores it
        { RecordingMode::hold, Edge::up, true, Action::end },
        { RecordingMode::hold, Edge::up, false, Action::end }, // drops a deferred begin
        { RecordingMode::toggle, Edge::down, false, Action::begin },
        { RecordingMode::toggle, Edge::down, true, Action::end },
        { RecordingMode::toggle, Edge::up, true, Action::none },
        { RecordingMode::toggle, Edge::up, false, Action::none },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + (c.edge == Edge::down ? " down" : " up")
            + (c.recording ? " recording" : " idle"));
        EXPECT_EQ(TalkKeyRouter::actionFor(c.edge, c.mode, c.recording), c.expected);
    }
}

} // namespace
} // namespace sayloft
