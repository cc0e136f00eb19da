#pragma once
// The pipeline's real collaborators, built once over the desktop's platform objects: the
// support event log, the X11 clipboard and key poster, AT-SPI and the talk-key source. The
// pipeline never looks these up itself; the composition root (and the desktop tests) ask
// here. Main thread only.
#include "audio/AudioRecorder.h"
#include "pipeline/ClipboardRestorer.h"
#include "pipeline/CursorContext.h"
#include "pipeline/DictationController.h"
#include "pipeline/EventRecorder.h"
#include "pipeline/HotkeyListener.h"
#include "pipeline/TextInserter.h"

#include <QCoroTask>

#include <memory>

namespace sayloft {
class AtspiReader;
class FeedbackAudioStore;
class MicrophonePresence;
class SettingsFile;
}

namespace sayloft::PipelineServices {

// Records into the shared support event log.
EventRecorder supportEventRecorder();
// The process-wide restorer over the X11 clipboard and PRIMARY, created on first use, kept until exit.
ClipboardRestorer& clipboardRestorer();
// Insertion through the X11 clipboard and XTest, with the desktop's permissions.
TextInserter::Services& inserterServices();
// The process's reader of the accessibility bus, on the bus the desktop announces and told of
// active-window changes through X11; created on first use, kept until endAccessibilityReader.
AtspiReader& accessibilityReader();
// For the quit, once nothing that reads through it is left: its idle work gives way within the
// call under way, a reading handed over runs out its own limits, and its thread is joined.
void endAccessibilityReader();
// The run's context task: reads through `reader` on its thread, raced against 0.4 s; the
// empty context when the focused window is a terminal.
QCoro::Task<CursorContext> captureCursorContext(AtspiReader& reader);
// A talk-key listener reading XInput2 raw key events.
std::unique_ptr<HotkeyListener> makeHotkeyListener();
// The dictation controller's services around the given recorder, engine and stores.
struct DictationParts {
    std::unique_ptr<AudioRecorder> recorder;
    TranscriptionEngine& stt;
    AppSettings& settings;
    CorrectionsDictionary& dictionary;
    HistoryStore& history;
    FeedbackAudioStore& feedback;
    SettingsFile& defaults;
    // The sound server's state of the chosen microphone (outlives the controller).
    MicrophonePresence& microphones;
    AtspiReader& accessibility; // the cursor context's reader
};
DictationController::Services dictationServices(DictationParts parts);

} // namespace sayloft::PipelineServices
