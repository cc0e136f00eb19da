#pragma once
// Opens the "Review a dictation sample" window for a recent dictation ("This was wrong…"):
// flags the dictation at once (a new stored sample), takes its recording if still held, and
// shows a fresh window with a new e-mail session. At most one window exists; opening another
// closes the one before, and closing a window closes its session. Built once by the
// composition root. Main thread only.
#include "audio/CapturedAudio.h"
#include "services/words/HistoryStore.h"
#include "ui/review/SampleReviewView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace sayloft {

class FeedbackAudioStore;
class FeedbackEmailSession;
class FlaggedSampleStore;

class SampleReviewWindow {
public:
    struct Services {
        FlaggedSampleStore* samples = nullptr;
        FeedbackAudioStore* recordings = nullptr;
        // A new session for one window, over the given recording.
        std::function<std::shared_ptr<FeedbackEmailSession>(std::optional<CapturedAudio>)> makeSession;
        // Read when a window opens, so a changed support address shows at once.
        std::function<SampleReviewView::Context()> context;
    };

    explicit SampleReviewWindow(Services services);
    ~SampleReviewWindow();

    void show(const HistoryStore::Item& item);
    void close();

    QWidget* window() const { return window_; }
    SampleReviewView* view() const { return view_; }
    std::shared_ptr<FeedbackEmailSession> session() const { return session_; }

private:
    Services services_;
    QPointer<QWidget> window_;
    QPointer<SampleReviewView> view_;
    std::shared_ptr<FeedbackEmailSession> session_;
};

} // namespace sayloft
