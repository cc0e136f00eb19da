/*
 * Each edge is handled in two steps: a pure decision from edge, mode and recording state, then at
 * most one controller call, with nothing remembered between edges.
 */
#include "pipeline/TalkKeyRouter.h"

#include "pipeline/DictationController.h"
#include "services/settings/AppSettings.h"

namespace sayloft {

TalkKeyRouter::Action TalkKeyRouter::actionFor(Edge edge, RecordingMode mode, bool recording)
{
    switch (mode) {
    case RecordingMode::hold:
        // A press while recording asks to begin too: the controller ignores it.
        return edge == Edge::down ? Action::begin : Action::end;
    case RecordingMode::toggle:
        // Releasing the key that started a recording must not end it, so only presses count here.
        if (edge == Edge::up)
            return Action::none;
        return recording ? Action::end : Action::begin;
    }
    return Action::none;
}

TalkKeyRouter::TalkKeyRouter(const AppSettings& settings, DictationController& controller)
    : settings_(settings), controller_(controller)
{
}

void TalkKeyRouter::route(Edge edge)
{
    // Every other status counts as not recording, so a toggle press then asks to begin.
    const bool recording = controller_.status().is(DictationStatus::Kind::recording);
    switch (actionFor(edge, settings_.recordingMode(), recording)) {
    case Action::begin: controller_.beginRecording(); break;
    case Action::end: controller_.endRecording(); break;
    case Action::none: break;
    }
}

} // namespace sayloft
