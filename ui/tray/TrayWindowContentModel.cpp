#include "ui/tray/TrayWindowContentModel.h"

#include "pipeline/DictationController.h"
#include "services/AppSettings.h"
#include "ui/common/TrayWindowTexts.h"

#include <algorithm>

namespace sayloft {

MenuContentModel::MenuContentModel(AppSettings& settings, HistoryStore& history, Hooks hooks)
    : settings_(settings), history_(history), hooks_(std::move(hooks))
{
    connect(&settings_, &AppSettings::hotkeyChanged, this, &MenuContentModel::statusChanged);
    connect(&settings_, &AppSettings::recordingModeChanged, this, &MenuContentModel::statusChanged);
}

void MenuContentModel::observe(DictationController& dictation)
{
    auto follow = [this, &dictation] {
        setDictationState(dictation.status(), dictation.microphoneReadiness().isReady);
    };
    connect(&dictation, &DictationController::statusChanged, this, follow);
    connect(&dictation, &DictationController::microphoneReadinessChanged, this, follow);
    follow();
}

void MenuContentModel::setDictationState(const DictationStatus& status, bool microphoneReady)
{
    if (status == status_ && microphoneReady == microphoneReady_)
        return;
    status_ = status;
    microphoneReady_ = microphoneReady;
    emit statusChanged();
}

QString MenuContentModel::statusLine() const
{
    return MenuStatus::statusLine(status_, microphoneReady_, settings_.recordingMode(), settings_.hotkey());
}

MenuStatus::Symbol MenuContentModel::statusSymbol() const
{
    return MenuStatus::symbol(status_);
}

void MenuContentModel::record(SupportDiagnostics::Event event)
{
    if (hooks_.record)
        hooks_.record(event);
}

void MenuContentModel::shown()
{
    record(SupportDiagnostics::Event::menuOpened);
    record(showingMyWords_ ? SupportDiagnostics::Event::menuMyWords : SupportDiagnostics::Event::menuDictate);
}

void MenuContentModel::hidden()
{
    record(SupportDiagnostics::Event::menuClosed);
}

void MenuContentModel::setShowingMyWords(bool value)
{
    if (value == showingMyWords_)
        return;
    showingMyWords_ = value;
    record(value ? SupportDiagnostics::Event::menuMyWords : SupportDiagnostics::Event::menuDictate);
    emit showingMyWordsChanged();
}

QString MenuContentModel::cleanupHelp(CleanupLevel level)
{
    switch (level) {
    case CleanupLevel::none: return MenuTexts::offHelp;
    case CleanupLevel::format:
    case CleanupLevel::medium: return MenuTexts::formatHelp;
    case CleanupLevel::light: break;
    }
    return MenuTexts::tidyHelp;
}

QString MenuContentModel::cleanupLabelHelp()
{
    return MenuTexts::offHelp + QStringLiteral("\n\n") + MenuTexts::tidyHelp + QStringLiteral("\n\n") + MenuTexts::formatHelp;
}

bool MenuContentModel::showsFormatCaption() const
{
    return settings_.cleanupLevel() == CleanupLevel::format;
}

void MenuContentModel::chooseCleanupLevel(CleanupLevel level)
{
    settings_.setCleanupLevel(level);
}

bool MenuContentModel::writingToolsAvailable() const
{
    return hooks_.writingToolsAvailable && hooks_.reviewWithWritingTools && hooks_.writingToolsAvailable();
}

bool MenuContentModel::canReview() const
{
    const auto& items = history_.items();
    return writingToolsAvailable() && !items.empty() && !items.front().text.trimmed().isEmpty();
}

std::optional<QString> MenuContentModel::writingToolsCaption() const
{
    if (history_.items().empty())
        return MenuTexts::dictateFirst;
    if (!writingToolsAvailable())
        return MenuTexts::writingToolsUnavailable;
    return std::nullopt;
}

void MenuContentModel::reviewLatest()
{
    // Checked again: things may have changed since the button was drawn.
    if (!canReview())
        return;
    hooks_.reviewWithWritingTools(history_.items().front().text);
}

std::vector<HistoryStore::Item> MenuContentModel::recentItems() const
{
    const auto& items = history_.items();
    const size_t n = std::min(items.size(), static_cast<size_t>(recentRows));
    return { items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n) };
}

int MenuContentModel::recentListHeight(size_t n)
{
    const int byCount = n < 2 ? 112 : 56 + 56 * static_cast<int>(std::min<size_t>(n, 4));
    return std::min(220, byCount);
}

void MenuContentModel::copy(const HistoryStore::Item& item)
{
    if (hooks_.copyText)
        hooks_.copyText(item.text);
}

void MenuContentModel::flagWrong(const HistoryStore::Item& item)
{
    if (hooks_.flagWrong)
        hooks_.flagWrong(item);
}

} // namespace sayloft
