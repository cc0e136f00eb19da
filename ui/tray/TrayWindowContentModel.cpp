/*
 * Holds the state behind the tray window and turns it into the texts, flags and rows the widgets
 * ask for. Dictation status, microphone state and the two settings used in the status line all
 * report through the one signal statusChanged, after which the view reads the line and symbol
 * again. Settings and history are read live through references and not cached. Actions leave
 * through optional hooks, each tested before it is called, so the model also works with none of
 * them set.
 */
#include "ui/tray/TrayWindowContentModel.h"

#include "audio/MicrophonePresence.h"
#include "pipeline/DictationController.h"
#include "services/settings/AppSettings.h"
#include "ui/common/TrayWindowTexts.h"

#include <algorithm>

namespace sayloft {

TrayWindowContentModel::TrayWindowContentModel(AppSettings& settings, HistoryStore& history, Hooks hooks)
    : settings_(settings), history_(history), hooks_(std::move(hooks))
{
    // Hotkey and recording mode are part of the status line, which reads them from the settings
    // when asked, so passing the signal on is enough.
    connect(&settings_, &AppSettings::hotkeyChanged, this, &TrayWindowContentModel::statusChanged);
    connect(&settings_, &AppSettings::recordingModeChanged, this, &TrayWindowContentModel::statusChanged);
}

void TrayWindowContentModel::observe(DictationController& dictation)
{
    // Holds the controller by reference. After the first direct call only the controller's own
    // signals run it, so it does not outlive its use.
    auto follow = [this, &dictation] {
        setDictationState(dictation.status(), dictation.microphoneReadiness().isReady);
    };
    connect(&dictation, &DictationController::statusChanged, this, follow);
    connect(&dictation, &DictationController::microphoneReadinessChanged, this, follow);
    follow();
}

void TrayWindowContentModel::setDictationState(const DictationStatus& status, bool microphoneReady)
{
    // Repeats are dropped here, so listeners hear of real changes only. Both values are stored
    // before the signal, so a listener never sees a new status with an old readiness.
    if (status == status_ && microphoneReady == microphoneReady_)
        return;
    status_ = status;
    microphoneReady_ = microphoneReady;
    emit statusChanged();
}

QString TrayWindowContentModel::statusLine() const
{
    return TrayWindowStatus::statusLine(status_, microphoneReady_,
        TrayWindowStatus::microphone(microphoneMissing_, microphoneSilence_), settings_.recordingMode(), settings_.hotkey());
}

void TrayWindowContentModel::followMicrophonePresence(MicrophonePresence& presence)
{
    // Each setter compares and signals for itself: when both values change, statusChanged is sent
    // twice and the second time carries both.
    auto follow = [this, &presence] {
        setMicrophoneMissing(presence.missing());
        setMicrophoneSilence(presence.silence());
    };
    connect(&presence, &MicrophonePresence::changed, this, follow);
    follow();
}

void TrayWindowContentModel::setMicrophoneMissing(bool missing)
{
    if (missing == microphoneMissing_)
        return;
    microphoneMissing_ = missing;
    emit statusChanged();
}

void TrayWindowContentModel::setMicrophoneSilence(MicrophoneSilence silence)
{
    if (silence == microphoneSilence_)
        return;
    microphoneSilence_ = silence;
    emit statusChanged();
}

TrayWindowStatus::Symbol TrayWindowContentModel::statusSymbol() const
{
    return TrayWindowStatus::symbol(status_);
}

void TrayWindowContentModel::record(SupportDiagnostics::Event event)
{
    if (hooks_.record)
        hooks_.record(event);
}

void TrayWindowContentModel::shown()
{
    record(SupportDiagnostics::Event::menuOpened);
    // setShowingMyWords records a tab only when it changes, so the tab the window opens on has to
    // be recorded here.
    record(showingMyWords_ ? SupportDiagnostics::Event::menuMyWords : SupportDiagnostics::Event::menuDictate);
}

void TrayWindowContentModel::hidden()
{
    record(SupportDiagnostics::Event::menuClosed);
}

void TrayWindowContentModel::setShowingMyWords(bool value)
{
    if (value == showingMyWords_)
        return;
    // Stored before the signal, because showTab reads the value back from the model.
    showingMyWords_ = value;
    record(value ? SupportDiagnostics::Event::menuMyWords : SupportDiagnostics::Event::menuDictate);
    emit showingMyWordsChanged();
}

bool TrayWindowContentModel::showsFormatCaption() const
{
    return settings_.cleanupLevel() == CleanupLevel::format;
}

void TrayWindowContentModel::chooseCleanupLevel(CleanupLevel level)
{
    settings_.setCleanupLevel(level);
}

// True only if both hooks are set and the first one says yes. The hooks are tested before the
// call, as an empty one would throw.
bool TrayWindowContentModel::writingToolsAvailable() const
{
    return hooks_.writingToolsAvailable && hooks_.reviewWithWritingTools && hooks_.writingToolsAvailable();
}

bool TrayWindowContentModel::canReview() const
{
    const auto& items = history_.items();
    // The order matters: front() may be read only once the history is known not to be empty. A
    // latest text of nothing but spaces or line breaks counts as nothing to review.
    return writingToolsAvailable() && !items.empty() && !items.front().text.trimmed().isEmpty();
}

// An empty history is answered first, so that hint wins even where the review is unavailable. No
// value means there is nothing to explain.
std::optional<QString> TrayWindowContentModel::writingToolsCaption() const
{
    if (history_.items().empty())
        return TrayWindowTexts::dictateFirst;
    if (!writingToolsAvailable())
        return TrayWindowTexts::writingToolsUnavailable;
    return std::nullopt;
}

void TrayWindowContentModel::reviewLatest()
{
    // Checked again: things may have changed since the button was drawn.
    if (!canReview())
        return;
    // canReview has already established that the hook is set and the history has a first item.
    hooks_.reviewWithWritingTools(history_.items().front().text);
}

// Returns copies of the first recentRows items, or of all of them when there are fewer; an empty
// history gives an empty list.
std::vector<HistoryStore::Item> TrayWindowContentModel::recentItems() const
{
    const auto& items = history_.items();
    const size_t n = std::min(items.size(), static_cast<size_t>(recentRows));
    return { items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n) };
}

// Height of the list in pixels: 112 for no or one item, 56 + 2 * 56 = 168 for two, and for three
// 224, cut to 220, where it stays. Limiting n to 4 before the cast keeps a very long history from
// overflowing the int.
int TrayWindowContentModel::recentListHeight(size_t n)
{
    const int byCount = n < 2 ? 112 : 56 + 56 * static_cast<int>(std::min<size_t>(n, 4));
    return std::min(220, byCount);
}

void TrayWindowContentModel::copy(const HistoryStore::Item& item)
{
    if (hooks_.copyText)
        hooks_.copyText(item.text);
}

void TrayWindowContentModel::flagWrong(const HistoryStore::Item& item)
{
    if (hooks_.flagWrong)
        hooks_.flagWrong(item);
}

} // namespace sayloft
