#include "pipeline/TextInserter.h"

#include "platform/base/Clock.h"

#include <QString>

namespace sayloft::TextInserter {
namespace {

using Event = SupportDiagnostics::Event;

void pollModifiers(std::optional<int> run, Services* services, double waited)
{
    if (!services->poster->modifiersHeld() || waited >= services->modifierWaitLimit) {
        postPaste(run, *services);
        return;
    }
    const double step = services->modifierPollInterval;
    clock().schedule(step, [run, services, waited, step] { pollModifiers(run, services, waited + step); });
}

} // namespace

std::string_view outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::pastedAtCursor: return "pastedAtCursor";
    case Outcome::copiedToClipboard: return "copiedToClipboard";
    }
    return "copiedToClipboard";
}

Outcome insert(std::u16string_view text, bool allowPaste, std::optional<int> run, Services& services)
{
    services.record(Event::pasteRequested, run, allowPaste ? 1 : 0);
    ClipboardRestorer& restorer = *services.restorer;
    Clipboard& clipboard = restorer.clipboard();

    // Either permission is enough. The post check is asked first: it is the cheap one
    // (the accessibility check is a D-Bus round trip), and neither asks the user anything.
    const bool permitted = allowPaste && (services.mayPostEvents() || services.accessibilityTrusted());

    ClipboardSnapshot snapshot;
    if (permitted) {
        const auto& pending = restorer.pending();
        if (pending && clipboard.changeCount() == pending->transcriptChangeCount) {
            // The clipboard still holds the previous dictation, whose restore has not run:
            // the user's real clipboard is the snapshot waiting for it.
            snapshot = pending->snapshot;
        } else {
            snapshot = restorer.captureSnapshot(services.captureTimeout);
        }
    }

    clipboard.writeString(QString::fromStdU16String(std::u16string(text)));

    if (!permitted) {
        services.record(Event::clipboardOnly, run, std::nullopt);
        return Outcome::copiedToClipboard;
    }
    pasteWhenModifiersReleased(run, services);
    restorer.arm(std::move(snapshot), clipboard.changeCount());
    return Outcome::pastedAtCursor;
}

void pasteWhenModifiersReleased(std::optional<int> run, Services& services)
{
    // Ctrl+V must not combine with a key the user still holds (Alt+Ctrl+V, Super+Ctrl+V
    // mean other things); the wait is bounded so a stuck key cannot hold the paste back.
    pollModifiers(run, &services, 0.0);
}

void postPaste(std::optional<int> run, Services& services)
{
    const int sent = services.poster->postPaste();
    services.record(Event::commandVPosted, run, sent);
}

} // namespace sayloft::TextInserter
