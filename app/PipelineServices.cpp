/*
 * Builds the objects and callback tables through which the dictation pipeline touches the desktop.
 * Some are function-local statics shared by callers, such as the restorer that the insertion
 * services point to; the hotkey listener and the controller's services are made anew on each call.
 * The controller's table leads back here: its insert callback uses the shared insertion services,
 * and its context callback uses the reader given in the parts. The accessibility reader has an
 * explicit end, which the quit has to call.
 */
#include "app/PipelineServices.h"

#include "audio/MicrophonePresence.h"
#include "feedback/FeedbackAudioStore.h"
#include "platform/atspi/AtspiBusAddress.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/base/Utf16.h"
#include "platform/Permissions.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11ActiveWindowWatch.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11KeyPoster.h"
#include "platform/x11/X11KeySource.h"
#include "services/support/SupportDiagnostics.h"

#include <unistd.h>

namespace sayloft::PipelineServices {

EventRecorder supportEventRecorder()
{
    // The third argument of record is a duration in milliseconds, which this three-value recorder
    // has no place for.
    return [](SupportDiagnostics::Event event, std::optional<int> run, std::optional<int64_t> value) {
        SupportDiagnostics::shared().record(event, run, std::nullopt, value);
    };
}

ClipboardRestorer& clipboardRestorer()
{
    // Never destroyed: scheduled restores and a capture still running may outlive main().
    static ClipboardRestorer* restorer
        = new ClipboardRestorer(X11Clipboard::shared(), supportEventRecorder(), X11Clipboard::sharedPrimary());
    return *restorer;
}

TextInserter::Services& inserterServices()
{
    // The lambda runs once, on the first call, but the two permission callbacks ask again at each
    // use instead of storing an answer here.
    static TextInserter::Services services = [] {
        TextInserter::Services s;
        s.restorer = &clipboardRestorer();
        s.poster = &X11KeyPoster::shared();
        s.accessibilityTrusted = [] { return permissions::accessibility(); };
        s.mayPostEvents = [] { return permissions::post(); };
        s.record = supportEventRecorder();
        return s;
    }();
    return services;
}

namespace {
std::unique_ptr<AtspiReader>& readerSlot()
{
    // Left to the process's end when the quit never ends it: its thread outlives main() then.
    static auto* slot = new std::unique_ptr<AtspiReader>;
    return *slot;
}
} // namespace

AtspiReader& accessibilityReader()
{
    auto& reader = readerSlot();
    // An empty slot means a first use or a use after endAccessibilityReader. In the second case a
    // new reader would be created, so quit code must not come back here once it has ended the old
    // one.
    if (!reader)
        reader = std::make_unique<AtspiReader>(atspiBusAddress::find, X11ActiveWindowWatch::open(), static_cast<uint32_t>(::getpid()));
    return *reader;
}

void endAccessibilityReader()
{
    readerSlot().reset();
}

QCoro::Task<CursorContext> captureCursorContext(AtspiReader& reader)
{
    // A terminal's accessible text is its whole screen, not a field around a caret: the text
    // goes in with the empty context, as into any field that has none.
    if (pastesIntoTerminal(X11KeyPoster::shared().focusedPasteKeystroke()))
        return sayloft::captureCursorContext([]() -> QCoro::Task<CursorContext> { co_return CursorContext::empty(); },
            CursorContext::raceSeconds);
    // The qualified name is needed: inside this namespace the plain name finds the function being
    // defined here, which hides the outer one.
    return sayloft::captureCursorContext(
        [&reader] {
            return reader.run<CursorContext>(
                [](FocusedTextSource& source) { return CursorContext::capture(source); });
        },
        CursorContext::raceSeconds);
}

std::unique_ptr<HotkeyListener> makeHotkeyListener()
{
    return std::make_unique<HotkeyListener>(std::make_unique<X11KeySource>(), supportEventRecorder());
}

DictationController::Services dictationServices(DictationParts parts)
{
    DictationController::Services services;
    // The recorder is the one part owned by the struct, so it is moved out. The other members are
    // references to objects owned elsewhere, so the addresses taken below stay valid after parts
    // itself is destroyed.
    services.recorder = std::move(parts.recorder);
    services.stt = &parts.stt;
    services.settings = &parts.settings;
    services.dictionary = &parts.dictionary;
    services.history = &parts.history;
    services.feedback = &parts.feedback;
    services.defaults = &parts.defaults;
    services.insertText = [](const QString& text, bool allowPaste, std::optional<int> run) {
        return TextInserter::insert(utf16View(text), allowPaste, run, inserterServices());
    };
    services.captureCursorContext = [&reader = parts.accessibility] { return captureCursorContext(reader); };
    services.mayReadCursorContext = [] { return permissions::cursorContextReadable(); };
    // Linux puts no permission in front of the microphone: a recording start is always authorised.
    services.microphoneAuthorized = [] { return true; };
    services.microphoneSilence = [&microphones = parts.microphones] { return microphones.silence(); };
    services.recordEvent = [](SupportDiagnostics::Event event, std::optional<int> run,
                               std::optional<int64_t> milliseconds, std::optional<int64_t> value) {
        SupportDiagnostics::shared().record(event, run, milliseconds, value);
    };
    return services;
}

} // namespace sayloft::PipelineServices
