#include "pipeline/TextInserter.h"

#include "pipeline/TerminalPasteText.h"
#include "platform/base/Clock.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace sayloft::TextInserter {
namespace {

using Event = SupportDiagnostics::Event;

void pollModifiers(std::optional<int> run, PasteKeystroke keystroke, Services* services, double waited)
{
    if (!services->poster->modifiersHeld() || waited >= services->modifierWaitLimit) {
        postPaste(run, keystroke, *services);
        return;
    }
    const double step = services->modifierPollInterval;
    clock().schedule(step, [run, keystroke, services, waited, step] { pollModifiers(run, keystroke, services, waited + step); });
}

// The user's contents of a selection before this paste: the snapshot still waiting for its
// restore when the selection holds the previous dictation, else a fresh reading.
ClipboardSnapshot snapshotBefore(Clipboard& selection, const std::optional<ClipboardRestorer::Pending>& pending,
    const std::function<ClipboardSnapshot()>& read)
{
    // The selection still holds the previous dictation, whose restore has not run: the
    // user's real contents are the snapshot waiting for it.
    if (pending && selection.changeCount() == pending->transcriptChangeCount)
        return pending->snapshot;
    return read();
}

struct SelectionReading {
    Clipboard* selection;
    std::optional<ClipboardRestorer::Pending> pending;
    std::function<ClipboardSnapshot()> read;
    ClipboardSnapshot snapshot;
    std::optional<int64_t> readAt; // the change count the snapshot was read at
};

// X has no compare-and-swap: another program may copy while a selection is read, and our
// write would then replace its newer copy, which the restore would never bring back. A
// selection that changed since it was read is read again, right up to the write, a few
// times within the capture timeout; what remains is the moment between the last look and
// the write.
void readSettled(std::vector<SelectionReading>& readings, const std::function<double()>& timeLeft)
{
    constexpr int kMaxRounds = 4;
    for (int round = 0; round < kMaxRounds && (round == 0 || timeLeft() > 0); ++round) {
        bool read = false;
        for (SelectionReading& r : readings) {
            const int64_t now = r.selection->changeCount();
            if (r.readAt == now)
                continue;
            read = true;
            r.readAt = now;
            r.snapshot = snapshotBefore(*r.selection, r.pending, r.read);
        }
        if (!read)
            return;
    }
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
    bool permitted = allowPaste && (services.mayPostEvents() || services.accessibilityTrusted());

    // Read now, from the window the keystroke will reach.
    const PasteKeystroke keystroke = permitted ? services.poster->focusedPasteKeystroke() : PasteKeystroke::controlV;
    Clipboard* primary = nullptr;
    if (pastesFromPrimary(keystroke)) {
        primary = restorer.primarySelection();
        // Shift+Insert without our text on PRIMARY would paste whatever was selected last.
        if (primary == nullptr)
            permitted = false;
    }

    ClipboardSnapshot snapshot;
    ClipboardSnapshot primarySnapshot;
    if (permitted) {
        // All readings together wait at most the capture timeout.
        const double deadline = clock().uptime() + services.captureTimeout;
        const auto left = [deadline] { return std::max(0.0, deadline - clock().uptime()); };
        std::vector<SelectionReading> readings { { &clipboard, restorer.pending(), [&] { return restorer.captureSnapshot(left()); }, {}, {} } };
        if (primary != nullptr)
            readings.push_back({ primary, restorer.pendingPrimary(), [&] { return restorer.capturePrimarySnapshot(left()); }, {}, {} });
        readSettled(readings, left);
        snapshot = std::move(readings[0].snapshot);
        if (primary != nullptr)
            primarySnapshot = std::move(readings[1].snapshot);
    }

    const std::u16string pasted = permitted && pastesIntoTerminal(keystroke) ? TerminalPasteText::singleLine(text) : std::u16string(text);
    clipboard.writeString(QString::fromStdU16String(pasted));
    if (primary != nullptr)
        primary->writeString(QString::fromStdU16String(pasted));

    if (!permitted) {
        services.record(Event::clipboardOnly, run, std::nullopt);
        return Outcome::copiedToClipboard;
    }
    pasteWhenModifiersReleased(run, keystroke, services);
    std::optional<ClipboardRestorer::Pending> primaryPair;
    if (primary != nullptr)
        primaryPair = ClipboardRestorer::Pending { std::move(primarySnapshot), primary->changeCount() };
    restorer.arm(std::move(snapshot), clipboard.changeCount(), std::move(primaryPair));
    return Outcome::pastedAtCursor;
}

void pasteWhenModifiersReleased(std::optional<int> run, PasteKeystroke keystroke, Services& services)
{
    // The keystroke must not combine with a key the user still holds (Alt+Ctrl+V, Super+Ctrl+V
    // mean other things); the wait is bounded so a stuck key cannot hold the paste back.
    pollModifiers(run, keystroke, &services, 0.0);
}

void postPaste(std::optional<int> run, PasteKeystroke keystroke, Services& services)
{
    const int sent = services.poster->postPaste(keystroke);
    services.record(Event::commandVPosted, run, sent);
}

} // namespace sayloft::TextInserter
