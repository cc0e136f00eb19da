#pragma once
// The "Review a dictation sample" window's content: the flagged text to redact, how it should
// have looked, what went wrong, the application, the recording section, the status line and
// the actions (discard, keep, prepare the e-mail, copy the e-mail text, close). It follows
// the sample store and the e-mail session; the session does the waiting. Main thread only.
#include "feedback/FeedbackEmailDraft.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace sayloft {

class FeedbackEmailSession;
class FlaggedSampleStore;

class SampleReviewView : public QWidget {
    Q_OBJECT
public:
    struct Context {
        QString supportAddress;
        QString greetingName;
        QString appVersion;
        QString build;
        QString osVersion;
        std::function<void(const QString&)> copyText; // replaces the clipboard with plain text
    };

    SampleReviewView(QUuid sampleID, FlaggedSampleStore& store, std::shared_ptr<FeedbackEmailSession> session,
        Context context, QWidget* parent = nullptr);

    FeedbackEmailDraft makeDraft() const;
    void saveEdits();

    // Asks the window to close ("Close", Escape, "Discard").
    std::function<void()> onClose;

    // For tests and the window's own wiring.
    QPlainTextEdit* redactedEditor() const { return redacted_; }
    QPlainTextEdit* intendedEditor() const { return intended_; }
    QPlainTextEdit* noteEditor() const { return note_; }
    QLineEdit* destinationField() const { return destination_; }
    QCheckBox* includeRecording() const { return include_; }
    QLabel* statusLine() const { return status_; }
    QPushButton* button(const QString& text) const;

private:
    void build();
    void refresh();
    bool sampleExists() const;

    QUuid sampleID_;
    FlaggedSampleStore& store_;
    std::shared_ptr<FeedbackEmailSession> session_;
    Context context_;
    bool savedFlash_ = false;

    QWidget* form_ = nullptr;
    QWidget* gone_ = nullptr;
    QWidget* actions_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPlainTextEdit* redacted_ = nullptr;
    QPlainTextEdit* intended_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QCheckBox* include_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* discard_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* prepare_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace sayloft
