/*
 * Flags the dictation, fetches its recording, makes a session over it and puts a SampleReviewView
 * in a window that deletes itself when closed. Each way of closing ends in
 * ReviewWindow::closeEvent, whose callback closes the session and clears the pointers held here.
 */
#include "ui/review/SampleReviewWindow.h"

#include "feedback/FeedbackAudioStore.h"
#include "feedback/FeedbackEmailSession.h"
#include "feedback/FlaggedSampleStore.h"
#include "ui/review/SampleReviewTexts.h"
#include "ui/common/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace sayloft {

namespace {

// The top-level window: closing it by any road runs `onClosed` once.
class ReviewWindow : public QWidget {
public:
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The callback is emptied before it runs, so a further close from inside it finds nothing
        // to call.
        if (auto closed = std::exchange(onClosed, nullptr))
            closed();
        event->accept();
    }
};

} // namespace

SampleReviewWindow::SampleReviewWindow(Services services) : services_(std::move(services)) {}

SampleReviewWindow::~SampleReviewWindow()
{
    // The window's callback holds a plain pointer to this object, so it has to run before the
    // object is gone.
    close();
}

void SampleReviewWindow::close()
{
    if (window_)
        window_->close();
}

void SampleReviewWindow::show(const HistoryStore::Item& item)
{
    close();
    const QUuid sampleID = services_.samples->flag(item);
    std::optional<CapturedAudio> audio = services_.recordings->audio(item.id);
    auto session = services_.makeSession(std::move(audio));

    auto* window = new ReviewWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(SampleReviewTexts::windowTitle);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SampleReviewView(sampleID, *services_.samples, session, services_.context(), window);
    layout->addWidget(view);
    window->setFixedSize(590, 730);
    view->onClose = [window] { window->close(); };
    // Holds its own reference to the session, so it closes the one made for this window even if
    // session_ has changed. The comparison keeps a late close from clearing a newer window's
    // pointers.
    window->onClosed = [this, session, window] {
        session->close();
        if (window_ == window) {
            window_ = nullptr;
            view_ = nullptr;
            session_.reset();
        }
    };
    window_ = window;
    view_ = view;
    session_ = session;

    WindowPlacement::centreOnPointerScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace sayloft
