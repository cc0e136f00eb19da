#pragma once
// Turns the talk key's edges into recording requests by the recording mode: in hold mode the
// recording lasts while the key is down; in toggle mode one press starts it and the next ends
// it. The mode is read at every edge, so a change in the settings applies to the next press.
// Main thread only.
#include "services/common/RecordingMode.h"

namespace sayloft {

class AppSettings;
class DictationController;

class TalkKeyRouter {
public:
    enum class Edge { down, up };
    enum class Action { none, begin, end };

    // What an edge asks of the controller, given the mode and whether it is recording now.
    static Action actionFor(Edge edge, RecordingMode mode, bool recording);

    TalkKeyRouter(const AppSettings& settings, DictationController& controller);

    void keyDown() { route(Edge::down); }
    void keyUp() { route(Edge::up); }

private:
    void route(Edge edge);

    const AppSettings& settings_;
    DictationController& controller_;
};

} // namespace sayloft
