/*
 * Builds the widget tree for the current phase of an accuracy test and replaces it whole whenever
 * the model reports a change. Control runs in a loop: a click calls a model operation, the model
 * emits changed, scheduleRebuild disables the old section and queues one rebuild, and rebuild
 * deletes that section and builds a new one from the model's present values. Apart from that
 * disabling, shown widgets are not updated in place. What varies between rebuilds is just the
 * section pointer and the pending flag.
 */
#include "ui/accuracylab/AccuracyLabView.h"

#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabSymbol.h"
#include "ui/accuracylab/AccuracyLabViewParts.h"
#include "ui/common/SystemColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sayloft {

using namespace AccuracyLabParts;

namespace {

// Installs a vertical layout on owner, which then owns it, with the same margin on all four sides.
// The margins are set explicitly because Qt would otherwise apply those of the desktop style.
QVBoxLayout* column(QWidget* owner, int spacing, int margin = 0)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Takes no margin parameter because the rows sit inside a column or box that already has its own.
QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The model is held by reference and must outlive the view. With this as the receiver, the
// connection ends together with the view. The direct rebuild fills the window at once, without
// waiting for a first change.
AccuracyLabView::AccuracyLabView(AccuracyLabModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setMinimumSize(640, 660);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &AccuracyLabModel::changed, this, &AccuracyLabView::scheduleRebuild);
    rebuild();
}

// Folds the changes that arrive before the queued call runs into one rebuild: the first sets the
// flag and queues the call, later ones return at the flag test. Three changes in a row still build
// the section once.
void AccuracyLabView::scheduleRebuild()
{
    // The shown controls were built for the model as it was: a second click of a double click
    // on "Next", arriving before the rebuild, would move on once more and skip a phrase.
    if (section_)
        section_->setEnabled(false);
    // Queued: the change may come from a click on a button this rebuild removes.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // The flag is tested again when the call runs: a direct rebuild() in between clears it and has
    // already shown the newest values, so the queued call then does nothing. With this as the
    // context object, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        if (rebuildPending_)
            rebuild();
    }, Qt::QueuedConnection);
}

// Replaces the shown section. The new widget starts enabled, which ends the disabling done by
// scheduleRebuild. On the first call section_ is null and the delete has no effect.
void AccuracyLabView::rebuild()
{
    rebuildPending_ = false;
    // Never called from inside a section's own click handler (changes arrive queued).
    delete section_;
    // The old section is already deleted here, so each phase must assign section_ before addWidget
    // uses it; a new phase needs its own case.
    switch (model_.phase()) {
    case AccuracyLabModel::Phase::intro: section_ = introSection(); break;
    case AccuracyLabModel::Phase::running: section_ = runningSection(); break;
    case AccuracyLabModel::Phase::summary: section_ = summarySection(model_); break;
    }
    // Adding the section to the layout makes the view its parent; until this point the finished
    // widget tree has no owner.
    layout_->addWidget(section_);
}

// Returns a widget without a parent, which rebuild then takes over. Whether a saved session exists
// is asked while building, so the resume button appears or goes with the next rebuild.
QWidget* AccuracyLabView::introSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("introSection"));
    QVBoxLayout* layout = column(section, 20, 24);
    layout->addWidget(header());

    auto* titles = new QWidget;
    QVBoxLayout* titleColumn = column(titles, 12);
    titleColumn->addWidget(label(QStringLiteral("Help make Sayloft more accurate"), TextStyle::title, QFont::Bold));
    titleColumn->addWidget(label(QStringLiteral("Read 12 short phrases aloud. The app scores them entirely on your computer. "
                                                "You can stop there or try 6 additional challenge phrases."),
        TextStyle::title3, QFont::Normal, secondaryColor()));
    layout->addWidget(titles);

    auto* note = new QWidget;
    QVBoxLayout* noteColumn = column(note, 10);
    noteColumn->addWidget(symbolLabel(QStringLiteral("hand.raised.fill"), QStringLiteral("Private by design"), TextStyle::headline,
        QFont::DemiBold, palette().color(QPalette::WindowText)));
    noteColumn->addWidget(label(QStringLiteral("Your recordings and transcript stay on this computer. You can review your results "
                                               "and choose to share a report through your email app."),
        TextStyle::body));
    // The accent color is laid down at a tenth of full opacity, so the text above it keeps the
    // normal window color and stays readable.
    QWidget* privacy = roundedBox(note, accentColor(), 0.1, 14, 16);
    privacy->setObjectName(QStringLiteral("privacyNote"));
    layout->addWidget(privacy);

    auto* facts = new QWidget;
    QVBoxLayout* factColumn = column(facts, 8);
    const QColor text = palette().color(QPalette::WindowText);
    factColumn->addWidget(symbolLabel(QStringLiteral("clock"), QStringLiteral("About 4 minutes for the core test"), TextStyle::body, QFont::Normal, text));
    factColumn->addWidget(symbolLabel(QStringLiteral("arrow.clockwise"), QStringLiteral("Progress is saved on this computer for 14 days"),
        TextStyle::body, QFont::Normal, text));
    factColumn->addWidget(symbolLabel(QStringLiteral("mic"), QStringLiteral("Use the on-screen Record button, not your dictation hotkey"),
        TextStyle::body, QFont::Normal, text));
    layout->addWidget(facts);
    // The stretch takes the spare height and so keeps the buttons at the bottom of a tall window.
    layout->addStretch(1);

    auto* buttons = new QWidget;
    QHBoxLayout* buttonRow = row(buttons, 12);
    QPushButton* start = button(QStringLiteral("startNewTest"), QStringLiteral("Start New Test"), QStringLiteral("play.fill"), true);
    // With the model as context object, Qt drops the connection if the model is destroyed. The
    // captured this stays valid because the button is deleted along with the view.
    connect(start, &QPushButton::clicked, &model_, [this] { model_.startNewTest(); });
    buttonRow->addWidget(start);
    if (model_.resumableSession()) {
        QPushButton* resume = button(QStringLiteral("resumeSavedTest"), QStringLiteral("Resume Saved Test"), QStringLiteral("arrow.clockwise"), false);
        connect(resume, &QPushButton::clicked, &model_, [this] { model_.resumeSavedTest(); });
        buttonRow->addWidget(resume);
    }
    buttonRow->addStretch();
    layout->addWidget(buttons);
    return section;
}

// Offers what the recording state allows: idle can start, recording can score or cancel, and
// scoring can just cancel.
QWidget* AccuracyLabView::recordControls()
{
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("recordControls"));
    QHBoxLayout* layout = row(controls, 14);
    // Makes a new button per call, so the idle state creates none. Cancelling goes through
    // resetRecording in both states that offer it.
    auto cancel = [this] {
        QPushButton* b = button(QStringLiteral("cancel"), QStringLiteral("Cancel"), {}, false);
        connect(b, &QPushButton::clicked, &model_, [this] { model_.resetRecording(); });
        return b;
    };
    switch (model_.state()) {
    case AccuracyLabModel::State::idle: {
        // A phrase that already has a stored result is offered as "Record Again"; both labels
        // start the same operation.
        QPushButton* record = button(QStringLiteral("record"),
            model_.currentStoredResult() ? QStringLiteral("Record Again") : QStringLiteral("Record"), QStringLiteral("mic.circle.fill"), true);
        // The namespace must be spelled out: inside a QWidget member, a plain font would find
        // QWidget::font() first.
        record->setFont(AccuracyLabParts::font(TextStyle::headline));
        connect(record, &QPushButton::clicked, &model_, [this] { model_.startRecording(); });
        layout->addWidget(record);
        break;
    }
    case AccuracyLabModel::State::recording: {
        QPushButton* stop = button(QStringLiteral("stopAndScore"), QStringLiteral("Stop and Score"), QStringLiteral("stop.circle.fill"), true,
            SystemColors::red.resolve());
        stop->setFont(AccuracyLabParts::font(TextStyle::headline));
        connect(stop, &QPushButton::clicked, &model_, [this] { model_.stopAndScore(); });
        layout->addWidget(stop);
        layout->addWidget(cancel());
        QWidget* listening = symbolLabel(QStringLiteral("waveform"), QStringLiteral("Listening"), TextStyle::body, QFont::Medium, SystemColors::red.resolve());
        listening->setObjectName(QStringLiteral("listening"));
        layout->addWidget(listening);
        break;
    }
    case AccuracyLabModel::State::scoring: {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("spinner"));
        // A minimum and maximum of 0 turn the bar into a busy indicator, which needs no progress
        // value.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(48);
        layout->addWidget(spinner);
        QLabel* scoring = label(QStringLiteral("Scoring on this computer\u2026"), TextStyle::body, QFont::Normal, secondaryColor());
        // label() switches word wrap on; it is turned off here to keep the text on one line beside
        // the spinner.
        scoring->setWordWrap(false);
        scoring->setObjectName(QStringLiteral("scoringText"));
        layout->addWidget(scoring);
        layout->addWidget(cancel());
        break;
    }
    }
    layout->addStretch();
    return controls;
}

// Lays out one phrase from top to bottom: position, card, record controls, a possible error, then
// result or hint, and navigation. The early return keeps currentPhrase() from being asked with an
// empty list.
QWidget* AccuracyLabView::runningSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("runningSection"));
    QVBoxLayout* layout = column(section, 16, 24);
    if (model_.phrases().empty())
        return section; // never: a session is applied with at least one phrase
    const AccuracyPhrase& phrase = model_.currentPhrase();
    const int total = static_cast<int>(model_.phrases().size());
    // The index counts from 0, so index 0 of 12 phrases reads "Phrase 1 of 12". The same text
    // serves as the bar's accessible description, since the bar shows no text itself.
    const QString counterText = QStringLiteral("Phrase %1 of %2").arg(model_.index() + 1).arg(total);

    auto* headerLine = new QWidget;
    QHBoxLayout* headerRow = row(headerLine, 6);
    headerRow->addWidget(header());
    headerRow->addStretch();
    QLabel* counter = label(counterText, TextStyle::body, QFont::Medium, secondaryColor());
    counter->setWordWrap(false);
    counter->setObjectName(QStringLiteral("phraseCounter"));
    headerRow->addWidget(counter);
    layout->addWidget(headerLine);

    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("studyProgress"));
    progress->setRange(0, total);
    // The bar shows the position, not the number of scored phrases: the first of 12 fills one
    // twelfth, and the last fills it completely even before it is scored.
    progress->setValue(model_.index() + 1);
    progress->setTextVisible(false);
    progress->setAccessibleName(QStringLiteral("Study progress"));
    progress->setAccessibleDescription(counterText);
    layout->addWidget(progress);

    auto* card = new QWidget;
    QVBoxLayout* cardColumn = column(card, 12);
    auto* categoryRow = new QWidget;
    QHBoxLayout* categoryLayout = row(categoryRow, 6);
    const bool core = phrase.tier == AccuracyPhrase::Tier::core;
    QWidget* category = symbolLabel(core ? QStringLiteral("circle.fill") : QStringLiteral("sparkles"), phrase.category,
        TextStyle::subheadline, QFont::DemiBold, accentColor());
    category->setObjectName(QStringLiteral("phraseCategory"));
    categoryLayout->addWidget(category);
    categoryLayout->addStretch();
    QLabel* tier = label(core ? QStringLiteral("Core test") : QStringLiteral("Challenge"), TextStyle::subheadline, QFont::Medium, secondaryColor());
    tier->setWordWrap(false);
    tier->setObjectName(QStringLiteral("phraseTier"));
    categoryLayout->addWidget(tier);
    cardColumn->addWidget(categoryRow);
    QLabel* text = label(phrase.text, TextStyle::title2, QFont::Medium);
    // Starts from the label's own font so that the title2 size and medium weight survive and just
    // the family changes. The style hint guides Qt's choice if the family name finds no match.
    QFont serif = text->font();
    serif.setFamilies({QStringLiteral("serif")});
    serif.setStyleHint(QFont::Serif);
    text->setFont(serif);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setObjectName(QStringLiteral("phraseText"));
    cardColumn->addWidget(text);
    QWidget* phraseCard = roundedBox(card, secondaryColor(), 0.09, 14, 18);
    phraseCard->setObjectName(QStringLiteral("phraseCard"));
    // A short phrase still gets a card of this height, so the controls below move less from phrase
    // to phrase.
    phraseCard->setMinimumHeight(130);
    layout->addWidget(phraseCard);

    layout->addWidget(recordControls());
    if (const auto& error = model_.recordingError()) {
        QWidget* errorRow = symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *error, TextStyle::body, QFont::Normal,
            SystemColors::red.resolve());
        errorRow->setObjectName(QStringLiteral("recordingError"));
        layout->addWidget(errorRow);
    }
    // Two sources feed the panel: the stored result carries the counts behind the score,
    // lastResult the word-by-word alignment. The second may be empty, and the panel then shows a
    // note in place of the comparison.
    if (const auto stored = model_.currentStoredResult()) {
        layout->addWidget(resultPanel(*stored, model_.lastResult()));
    } else {
        QLabel* hint = label(QStringLiteral("Read the phrase naturally, then choose Stop and Score."), TextStyle::body, QFont::Normal, secondaryColor());
        hint->setObjectName(QStringLiteral("hint"));
        layout->addWidget(hint);
    }
    layout->addStretch(1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(navigationSection(model_));
    return section;
}

} // namespace sayloft
