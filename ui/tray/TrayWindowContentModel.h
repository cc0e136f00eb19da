#pragma once
// The tray window's state and what it reads and does, without a window: the chosen tab and the
// open/close/tab events, the header's status line and symbol, the cleanup level, the Writing
// Tools row and the latest and recent dictations. Windows built by other parts of the
// application (settings, "This was wrong…", Writing Tools review) are reached through hooks
// that the composition root installs; an empty hook hides its control (tests leave hooks empty).
// Main thread only.
#include "pipeline/DictationStatus.h"
#include "services/common/CleanupLevel.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportDiagnostics.h"
#include "ui/tray/TrayWindowStatus.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sayloft {

class AppSettings;
class DictationController;
class MicrophonePresence;

class TrayWindowContentModel : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(SupportDiagnostics::Event)> record;
        // Replaces the clipboard with the text (plain text).
        std::function<void(const QString&)> copyText;
        std::function<void()> openSetup;
        std::function<void()> quit;
        // Optional: an empty hook hides its control. app/ leaves reviewWithWritingTools empty (Linux
        // has no system Writing Tools), so the tray window never offers that review.
        std::function<void()> showSettings;
        std::function<void(const HistoryStore::Item&)> flagWrong;
        std::function<bool()> writingToolsAvailable;
        std::function<void(const QString&)> reviewWithWritingTools;
    };

    // How many dictations the recent list shows, the newest included.
    static constexpr int recentRows = 4;

    TrayWindowContentModel(AppSettings& settings, HistoryStore& history, Hooks hooks);

    AppSettings& settings() { return settings_; }
    HistoryStore& history() { return history_; }
    const Hooks& hooks() const { return hooks_; }

    // Follows the controller's status and microphone readiness.
    void observe(DictationController& dictation);
    void setDictationState(const DictationStatus& status, bool microphoneReady);
    // Follows whether the sound server offers any microphone and whether the chosen one is
    // muted or at zero volume (`presence` outlives this model).
    void followMicrophonePresence(MicrophonePresence& presence);
    void setMicrophoneMissing(bool missing);
    void setMicrophoneSilence(MicrophoneSilence silence);

    const DictationStatus& status() const { return status_; }
    QString statusLine() const;
    TrayWindowStatus::Symbol statusSymbol() const;

    // The window was shown or hidden; the tab changed.
    void shown();
    void hidden();
    bool showingMyWords() const { return showingMyWords_; }
    void setShowingMyWords(bool value);

    // The cleanup picker.
    bool showsFormatCaption() const;
    void chooseCleanupLevel(CleanupLevel level);

    // The Writing Tools row.
    bool writingToolsAvailable() const;
    bool canReview() const;
    std::optional<QString> writingToolsCaption() const;
    void reviewLatest();

    // The latest dictation and up to three older ones, newest first.
    std::vector<HistoryStore::Item> recentItems() const;
    // The recent list's height for a history of n items.
    static int recentListHeight(size_t n);
    void copy(const HistoryStore::Item& item);
    void flagWrong(const HistoryStore::Item& item);

signals:
    void statusChanged();
    void showingMyWordsChanged();

private:
    void record(SupportDiagnostics::Event event);

    AppSettings& settings_;
    HistoryStore& history_;
    Hooks hooks_;
    DictationStatus status_;
    bool microphoneReady_ = false;
    bool microphoneMissing_ = false;
    MicrophoneSilence microphoneSilence_ = MicrophoneSilence::none;
    bool showingMyWords_ = false;
};

} // namespace sayloft
