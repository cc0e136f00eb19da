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
// Connects the cursor context's reader to the accessibility bus on its own thread, with time for
// the bus's launcher to start, so the first dictation does not wait for it. Returns at once.
void connectCursorContextReader();
// The run's context task: reads through AT-SPI on its own thread, raced against 0.4 s; the
// empty context when the focused window is a terminal.
QCoro::Task<CursorContext> captureCursorContext();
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
};
DictationController::Services dictationServices(DictationParts parts);

} // namespace sayloft::PipelineServices
