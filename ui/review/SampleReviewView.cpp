/*
 * Builds a form over one stored sample and keeps its controls in step with the sample store and
 * the e-mail session. The constructor creates the widgets, fills them from the store and connects
 * the change signals. From then on signals lead to refresh(), which works out afresh what is
 * visible, enabled and written in the status line. Typed text lives in the widgets until
 * saveEdits() writes it to the store, while makeDraft() reads the widgets directly. The store is
 * held by reference and has to outlive the view; the session is shared and must not be null.
 */
#include "ui/review/SampleReviewView.h"

#include "feedback/FeedbackEmailSession.h"
#include "feedback/FlaggedSampleStore.h"
#include "ui/review/SampleReviewTexts.h"
#include "ui/common/TrayWindowPalette.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sayloft {

namespace {

// Changes the default font by pointDelta but never goes below 6 points: a 9 point font becomes 8
// with the default of -1, and 6.5 becomes 6. Pass 0 to keep the normal size.
QLabel* wrapping(const QString& text, QWidget* parent, bool secondary, double pointDelta = -1)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + pointDelta));
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        // The secondary colour is derived from the label's own palette, so it follows the theme in
        // force when the label is made.
        palette.setColor(QPalette::WindowText, TrayWindowPalette::secondary(palette));
        label->setPalette(palette);
    }
    return label;
}

// At its minimum height: the form scrolls rather than one editor taking all the room.
QPlainTextEdit* editor(int height, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    // Tab moves on to the next control instead of typing a tab character, so the form can be
    // walked by keyboard.
    edit->setTabChangesFocus(true);
    // A height of 0 leaves the size to the caller, as the note field does with its own limits.
    if (height > 0)
        edit->setFixedHeight(height);
    return edit;
}

// Adding the content to the box's layout also makes the box its parent, whatever parent it was
// created with.
QWidget* group(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Text made only of spaces or line breaks counts as blank.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

// build() has to come first, since the lines after it write to the widgets it creates. The closing
// refresh() is needed even when no sample is found, because then no field changes and nothing else
// would show the "gone" section.
SampleReviewView::SampleReviewView(QUuid sampleID, FlaggedSampleStore& store,
    std::shared_ptr<FeedbackEmailSession> session, Context context, QWidget* parent)
    : QWidget(parent), sampleID_(sampleID), store_(store), session_(std::move(session)), context_(std::move(context))
{
    build();
    // The fields start from what the store holds for the sample.
    if (const auto* sample = store_.sample(sampleID_)) {
        // The textChanged connection made in build() is already live, so filling this field can
        // run refresh() before the remaining fields are set.
        redacted_->setPlainText(sample->redactedText);
        intended_->setPlainText(sample->intendedText.value_or(QString()));
        note_->setPlainText(sample->note);
        destination_->setText(sample->destinationApp.value_or(QString()));
    }
    // A store change runs refresh(), which does not reload the fields, so text the user has typed
    // but not saved stays in place.
    connect(&store_, &FlaggedSampleStore::itemsChanged, this, &SampleReviewView::refresh);
    connect(session_.get(), &FeedbackEmailSession::changed, this, &SampleReviewView::refresh);
    refresh();
}

// Returns the first visible button with exactly this text, or null. Visibility is judged relative
// to this view, so the lookup also works before the window is shown. It matters for "Close", which
// exists twice: the one in the hidden section is passed over.
QPushButton* SampleReviewView::button(const QString& text) const
{
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(this))
            return b;
    return nullptr;
}

bool SampleReviewView::sampleExists() const { return store_.sample(sampleID_) != nullptr; }

// Runs once, from the constructor. Both the "gone" section and the form with its actions are
// created here, whatever the state of the sample; refresh() picks which of them is seen.
void SampleReviewView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(16);

    auto* heading = new QLabel(SampleReviewTexts::heading, this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() + 5);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    layout->addWidget(wrapping(SampleReviewTexts::subtitle(context_.supportAddress), this, true));

    // The sample is gone: a short note and a way out, nothing else.
    gone_ = new QWidget(this);
    auto* goneLayout = new QVBoxLayout(gone_);
    goneLayout->setContentsMargins(0, 0, 0, 0);
    goneLayout->addWidget(wrapping(SampleReviewTexts::sampleGone, gone_, false, 0));
    auto* goneRow = new QHBoxLayout();
    auto* goneClose = new QPushButton(SampleReviewTexts::close, gone_);
    // onClose is tested at the click and not here, because the window sets it only after the view
    // has been constructed.
    connect(goneClose, &QPushButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    goneRow->addWidget(goneClose);
    goneRow->addStretch();
    goneLayout->addLayout(goneRow);
    goneLayout->addStretch();
    layout->addWidget(gone_, 1);

    // The edit form, in a scroll area.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the form's width, and so its line breaks, from shifting when
    // the content grows past the visible height.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form_ = new QWidget(scroll_);
    auto* formLayout = new QVBoxLayout(form_);
    formLayout->setContentsMargins(0, 0, 6, 0);
    formLayout->setSpacing(16);
    formLayout->addWidget(wrapping(SampleReviewTexts::privacyHint, form_, false));
    redacted_ = editor(110, form_);
    formLayout->addWidget(group(SampleReviewTexts::textToInclude, redacted_, form_));
    intended_ = editor(80, form_);
    formLayout->addWidget(group(SampleReviewTexts::intended, intended_, form_));
    note_ = editor(0, form_);
    note_->setPlaceholderText(SampleReviewTexts::notePlaceholder);
    {
        // Two to four lines.
        const int line = note_->fontMetrics().lineSpacing();
        // The limits follow the font: with a line spacing of 16 pixels the field may be from 46 (2
        // * 16 + 14) to 78 (4 * 16 + 14) pixels high.
        note_->setMinimumHeight(2 * line + 14);
        note_->setMaximumHeight(4 * line + 14);
    }
    formLayout->addWidget(note_);
    destination_ = new QLineEdit(form_);
    destination_->setPlaceholderText(SampleReviewTexts::appPlaceholder);
    formLayout->addWidget(destination_);

    auto* recording = new QWidget(form_);
    auto* recordingLayout = new QVBoxLayout(recording);
    recordingLayout->setContentsMargins(4, 4, 4, 4);
    recordingLayout->setSpacing(10);
    // Starts unticked, so the recording is included only after the user asks for it.
    include_ = new QCheckBox(SampleReviewTexts::includeRecording, recording);
    recordingLayout->addWidget(include_);
    // Taking the recording out also ends its playback. Ticking the box starts nothing.
    connect(include_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            session_->stopPlayback();
    });
    // Read once, so whether the playback and save buttons exist is settled for the life of the
    // view. refresh() asks again, but only to enable or disable the tick box.
    if (!session_->hasAudio()) {
        recordingLayout->addWidget(wrapping(SampleReviewTexts::recordingGone, recording, true));
    } else {
        recordingLayout->addWidget(wrapping(SampleReviewTexts::recordingWarning, recording, true));
        recordingLayout->addWidget(wrapping(SampleReviewTexts::recordingCopy, recording, true));
        auto* row = new QHBoxLayout();
        auto* listen = new QPushButton(SampleReviewTexts::listen, recording);
        auto* stop = new QPushButton(SampleReviewTexts::stop, recording);
        auto* save = new QPushButton(SampleReviewTexts::saveRecording, recording);
        connect(listen, &QPushButton::clicked, this, [this] { session_->togglePlayback(); });
        connect(stop, &QPushButton::clicked, this, [this] { session_->stopPlayback(); });
        connect(save, &QPushButton::clicked, this, [this] { session_->saveRecording(); });
        row->addWidget(listen);
        row->addWidget(stop);
        row->addStretch();
        row->addWidget(save);
        recordingLayout->addLayout(row);
    }
    formLayout->addWidget(group(SampleReviewTexts::recording, recording, form_));
    formLayout->addWidget(wrapping(SampleReviewTexts::whatIsShared, form_, true));
    formLayout->addStretch();
    scroll_->setWidget(form_);
    layout->addWidget(scroll_, 1);

    actions_ = new QWidget(this);
    auto* actionsLayout = new QVBoxLayout(actions_);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(16);
    status_ = wrapping(QString(), actions_, false);
    actionsLayout->addWidget(status_);

    auto* row = new QHBoxLayout();
    discard_ = new QPushButton(SampleReviewTexts::discard, actions_);
    keep_ = new QPushButton(SampleReviewTexts::keep, actions_);
    progress_ = new QProgressBar(actions_);
    // An empty range makes Qt draw a moving busy indicator instead of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(60, 12);
    prepare_ = new QPushButton(SampleReviewTexts::prepareEmail, actions_);
    prepare_->setDefault(true);
    row->addWidget(discard_);
    row->addWidget(keep_);
    row->addStretch();
    row->addWidget(progress_);
    row->addWidget(prepare_);
    actionsLayout->addLayout(row);

    auto* copyRow = new QHBoxLayout();
    copy_ = new QPushButton(SampleReviewTexts::copyEmailText, actions_);
    auto* close = new QPushButton(SampleReviewTexts::close, actions_);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    copyRow->addWidget(copy_);
    copyRow->addStretch();
    copyRow->addWidget(close);
    actionsLayout->addLayout(copyRow);
    layout->addWidget(actions_);

    // Removes the sample without saving the fields, then asks the window to close.
    connect(discard_, &QPushButton::clicked, this, [this] {
        store_.discard(sampleID_);
        if (onClose)
            onClose();
    });
    connect(keep_, &QPushButton::clicked, this, [this] {
        // The flag has to be set before refresh(), which reads it to choose the status text. The
        // explicit call is needed because the flag belongs to the view and no signal reports it.
        saveEdits();
        savedFlash_ = true;
        refresh();
    });
    connect(prepare_, &QPushButton::clicked, this, [this] {
        // Saving first keeps the stored sample in line with the text handed to the e-mail session.
        saveEdits();
        session_->prepareEmail(makeDraft(), include_->isChecked());
    });
    // Copies what the fields hold at this moment and leaves the stored sample as it was.
    connect(copy_, &QPushButton::clicked, this, [this] {
        if (context_.copyText)
            context_.copyText(makeDraft().body(false, context_.greetingName));
    });
    connect(close, &QPushButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    // Only this field is watched, because it is the only one whose content decides whether buttons
    // are enabled.
    connect(redacted_, &QPlainTextEdit::textChanged, this, &SampleReviewView::refresh);
}

// Takes the texts from the widgets, so unsaved edits are included. The cleanup value has no field
// in the form and comes from the store; if the sample is gone, the draft keeps its default.
FeedbackEmailDraft SampleReviewView::makeDraft() const
{
    FeedbackEmailDraft draft;
    draft.reviewedText = redacted_->toPlainText();
    draft.intendedText = intended_->toPlainText();
    draft.note = note_->toPlainText();
    draft.destinationApp = destination_->text();
    draft.appVersion = context_.appVersion;
    draft.build = context_.build;
    draft.osVersion = context_.osVersion;
    if (const auto* sample = store_.sample(sampleID_))
        draft.cleanup = sample->cleanup;
    return draft;
}

void SampleReviewView::saveEdits()
{
    // The note comes before the intended text here, unlike the order in the form, so the arguments
    // are easy to swap by mistake.
    store_.update(sampleID_, redacted_->toPlainText(), note_->toPlainText(), intended_->toPlainText(), destination_->text());
}

// Sets each state from scratch, so it may be called in any order and as often as needed once
// build() is done. Without a sample it stops after switching sections, as the other controls are
// hidden.
void SampleReviewView::refresh()
{
    const bool exists = sampleExists();
    gone_->setVisible(!exists);
    scroll_->setVisible(exists);
    actions_->setVisible(exists);
    if (!exists)
        return;
    const bool busy = session_->isBusy();
    const bool prepared = session_->emailPrepared();
    const bool emptyText = blank(redacted_->toPlainText());
    // Once an e-mail is prepared the form is locked, since later edits would not reach it. Keep,
    // Discard and Copy depend on other conditions and can still be used.
    form_->setEnabled(!busy && !prepared);
    // Has an effect only while the form is enabled: a child of a disabled widget stays disabled.
    include_->setEnabled(session_->hasAudio());
    discard_->setEnabled(!busy);
    keep_->setEnabled(!busy);
    prepare_->setEnabled(!emptyText && !busy && !prepared);
    copy_->setEnabled(!emptyText && !busy);
    progress_->setVisible(busy);

    QString status;
    bool secondary = false;
    // One message wins: an error hides the "prepared" note, and that hides the "saved" note.
    if (session_->errorMessage()) {
        status = *session_->errorMessage();
    } else if (prepared) {
        status = SampleReviewTexts::emailPrepared;
    } else if (savedFlash_) {
        status = SampleReviewTexts::saved;
        secondary = true;
    }
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    // Starts from the view's palette and not the label's, so the secondary colour of an earlier
    // message does not carry over.
    QPalette palette = this->palette();
    if (secondary)
        palette.setColor(QPalette::WindowText, TrayWindowPalette::secondary(palette));
    status_->setPalette(palette);
}

} // namespace sayloft
