/*
 * Builds the tray window's widgets once, in the constructor, and afterwards changes them in place
 * when the model, settings or history signal a change. Clicks go to the model or its hooks, and
 * the refresh methods and showTab then read the model back, so the model decides what is drawn.
 * Only the history rows are made anew here, which is why the keyboard order is set again after
 * each rebuild. The update widgets come later through showUpdates, into two places kept empty for
 * them, and their pointers are null until then. Methods that can change the height end by emitting
 * resized, on which a visible TrayWindow fits and places itself again.
 */
#include "ui/tray/TrayWindowContent.h"

#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "ui/common/CleanupLevelHelp.h"
#include "ui/common/TrayWindowPalette.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/common/TrayWindowWidgets.h"
#include "ui/mywords/MyWordsView.h"
#include "ui/common/TraySymbol.h"
#include "ui/tray/UpdateColumn.h"
#include "ui/tray/UpdateReadyCard.h"
#include "ui/tray/UpdateTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sayloft {

namespace {

// Changes the size relative to the given font, so the text keeps following the system's size. The
// floor of 6 points keeps small fonts legible: 10 with a delta of -2 gives 8, while 7 with -2
// gives 6 instead of 5. It also covers a font set in pixels, whose pointSizeF is -1 and would lead
// to a size Qt rejects. A weight left out becomes Normal, even if the font passed in was bold.
QFont scaled(QFont font, double delta, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + delta));
    font.setWeight(weight);
    return font;
}

// A label whose text colour is the palette's text at a lower opacity, or a given colour.
QLabel* label(const QString& text, const QFont& font, std::function<QColor(const QPalette&)> color, QWidget* parent)
{
    auto* l = new ToneLabel(text, std::move(color), parent);
    // Plain text, so a message or path holding < or & is shown as written and not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(true);
    return l;
}

// A one-pixel line. A plain HLine frame is drawn in the WindowText colour, so the line is made
// faint by changing that role in its own palette, which leaves the parent's text as it was.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, TrayWindowPalette::withOpacity(p.color(QPalette::WindowText), 0.15));
    line->setPalette(p);
    return line;
}

// Turns a level into the index of its segment. The result is right only while allCleanupLevels has
// the same order as the labels given to the cleanup picker: off, tidy, format. The picker's
// handler uses the same array the other way round.
int cleanupIndex(CleanupLevel level)
{
    for (size_t i = 0; i < allCleanupLevels.size(); ++i) {
        if (allCleanupLevels[i] == level)
            return static_cast<int>(i);
    }
    return -1; // `medium` matches no segment
}

} // namespace

TrayWindowContent::TrayWindowContent(TrayWindowContentModel& model, CorrectionsDictionary& dictionary, QWidget* parent)
    : QWidget(parent), model_(model), dictionary_(dictionary)
{
    // With the width fixed, wrapped labels and shown or hidden sections can change only the
    // height. Inside the margins 390 - 2 * 18 = 354 pixels remain for the sections.
    setFixedWidth(width);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(14);

    stack->addWidget(buildHeader());
    // The order of the labels is a rule for the rest of the class: segment 0 is Dictate and 1 is
    // My Words in the picked handler, showTab and focusStart.
    sections_ = new SegmentedPicker(TrayWindowTexts::sectionPicker, { TrayWindowTexts::dictateTab, TrayWindowTexts::myWordsTab }, this);
    stack->addWidget(sections_);
    // The two tabs stand in the stack; the hidden one takes no space.
    dictateTab_ = buildDictateTab();
    stack->addWidget(dictateTab_);
    myWordsHolder_ = new QWidget(this);
    // A fixed height keeps the window still while the words inside are rebuilt; without it each
    // change there could resize the popup.
    myWordsHolder_->setFixedHeight(myWordsHeight);
    auto* holder = new QVBoxLayout(myWordsHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    // Built once, here, so its controls follow the tab picker in the keyboard's order.
    myWords_ = new MyWordsView(true, dictionary_, model_.history(), model_.hooks().record, myWordsHolder_);
    holder->addWidget(myWords_);
    stack->addWidget(myWordsHolder_);
    stack->addWidget(divider(this));
    stack->addWidget(buildFooter());

    // The click only tells the model. The tabs turn when the model's signal reaches showTab, so a
    // tab chosen in code, as by reset, takes the same path as one chosen by hand.
    connect(sections_, &SegmentedPicker::picked, this, [this](int index) { model_.setShowingMyWords(index == 1); });
    connect(&model_, &TrayWindowContentModel::showingMyWordsChanged, this, &TrayWindowContent::showTab);
    connect(&model_, &TrayWindowContentModel::statusChanged, this, &TrayWindowContent::refreshStatus);
    connect(&model_.settings(), &AppSettings::onboardingFinishedChanged, this, &TrayWindowContent::refreshSetupRow);
    connect(&model_.settings(), &AppSettings::cleanupLevelChanged, this, &TrayWindowContent::refreshCleanup);
    connect(&model_.history(), &HistoryStore::itemsChanged, this, &TrayWindowContent::refreshHistory);

    connect(myWords_, &MyWordsView::rebuilt, this, &TrayWindowContent::orderKeyboardFocus);

    // The signals above report changes only, so each part is filled once by hand for its starting
    // values. This has to come after all the building: refreshHistory goes on to
    // orderKeyboardFocus, which reaches into both pickers, My Words and the footer.
    refreshStatus();
    refreshSetupRow();
    refreshCleanup();
    refreshHistory();
    showTab();
}

void TrayWindowContent::orderKeyboardFocus()
{
    // Rows and words are rebuilt as the history changes, and new widgets join the end of the
    // focus chain: put the chain back in the window's reading order.
    std::vector<QWidget*> order = { sections_->segment(0), sections_->segment(1), setupRow_ };
    // Three is the number of labels the cleanup picker is built with; a fourth label needs this
    // loop and the one in refreshCleanup to grow with it.
    for (int i = 0; i < 3; ++i)
        order.push_back(cleanup_->segment(i));
    order.push_back(writingTools_);
    if (QWidget* list = recentScroll_->widget()) {
        // The rows come back in the order they were created, which refreshHistory makes the order
        // on the screen.
        for (DictationRow* row : list->findChildren<DictationRow*>())
            order.push_back(row);
    }
    for (QWidget* w : myWords_->focusOrder())
        order.push_back(w);
    order.push_back(settings_);
    order.push_back(quit_);
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back: for A, B, C first A-B, then B-C. Hidden widgets may stay in the chain, as Tab passes
    // over them.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

TrayWindowContent::~TrayWindowContent() = default;

// Lays out symbol, titles and the updates place in one row. The titles take all the spare width,
// which pushes the updates place to the far edge. Symbol and status line start empty and are
// filled by refreshStatus.
QWidget* TrayWindowContent::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    symbol_ = new SymbolView(QString(), QSize(26, 26), {}, header);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    QLabel* title = label(TrayWindowTexts::title, scaled(font(), 1, QFont::DemiBold), {}, header);
    title->setWordWrap(false);
    titles->addWidget(title);
    status_ = label(QString(), scaled(font(), 0, QFont::Medium), TrayWindowPalette::secondary, header);
    status_->setToolTip(TrayWindowTexts::statusHelp);
    titles->addWidget(status_);
    row->addLayout(titles, 1);
    // The updates column's place at the trailing end (empty until showUpdates).
    updateColumnPlace_ = new QWidget(header);
    // showUpdates finds this layout again through updateColumnPlace_->layout(), so the place must
    // have one from the start.
    auto* place = new QVBoxLayout(updateColumnPlace_);
    place->setContentsMargins(0, 0, 0, 0);
    row->addWidget(updateColumnPlace_, 0, Qt::AlignTop);
    return header;
}

// Builds the sections from top to bottom, with their texts and handlers but mostly without
// deciding what is visible; the refresh methods do that at the end of the constructor.
QWidget* TrayWindowContent::buildDictateTab()
{
    auto* tab = new QWidget(this);
    auto* items = new QVBoxLayout(tab);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);

    // The update-ready card's place comes first (empty until showUpdates).
    updateCardPlace_ = new QWidget(tab);
    auto* cardPlace = new QVBoxLayout(updateCardPlace_);
    cardPlace->setContentsMargins(0, 0, 0, 0);
    // Hidden and not merely empty: a visible widget without content would still be given the
    // layout's spacing and leave a gap of 14 pixels above the next section.
    updateCardPlace_->setVisible(false);
    items->addWidget(updateCardPlace_);
    setupRow_ = new SetupRowButton(TrayWindowTexts::finishSetup, tab);
    // The hook is looked up at the click and may be unset, in which case the click does nothing;
    // calling an empty std::function would throw.
    connect(setupRow_, &QAbstractButton::clicked, this, [this] {
        if (model_.hooks().openSetup)
            model_.hooks().openSetup();
    });
    items->addWidget(setupRow_);

    auto* cleanup = new QVBoxLayout;
    cleanup->setSpacing(6);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(4);
    labelRow->addWidget(label(TrayWindowTexts::cleanup, scaled(font(), 0, QFont::Medium), TrayWindowPalette::secondary, tab));
    auto* help = new SymbolView(QStringLiteral("questionmark.circle"), QSize(13, 13),
        [this] { return TrayWindowPalette::tertiary(palette()); }, tab);
    help->setToolTip(CleanupLevelHelp::allLevels());
    help->setAccessibleName(CleanupLevelHelp::allLevels());
    labelRow->addWidget(help);
    labelRow->addStretch(1);
    cleanup->addLayout(labelRow);
    cleanup_ = new SegmentedPicker(TrayWindowTexts::cleanup, { TrayWindowTexts::off, TrayWindowTexts::tidy, TrayWindowTexts::format }, tab);
    // The index is used on the array without a check, so allCleanupLevels must have an entry for
    // each segment.
    connect(cleanup_, &SegmentedPicker::picked, this, [this](int index) {
        model_.chooseCleanupLevel(allCleanupLevels[static_cast<size_t>(index)]);
    });
    cleanup->addWidget(cleanup_);
    formatCaption_ = label(TrayWindowTexts::formatCaption, scaled(font(), -2), TrayWindowPalette::secondary, tab);
    cleanup->addWidget(formatCaption_);
    items->addLayout(cleanup);

    auto* review = new QVBoxLayout;
    review->setSpacing(5);
    writingTools_ = new QPushButton(TrayWindowTexts::reviewLatest, tab);
    writingTools_->setIcon(TraySymbol::icon(QStringLiteral("sparkles"), 16, TrayWindowPalette::secondary(palette())));
    writingTools_->setToolTip(TrayWindowTexts::reviewHelp);
    writingTools_->setAccessibleName(TrayWindowTexts::reviewLatest);
    writingTools_->setMinimumHeight(28);
    connect(writingTools_, &QPushButton::clicked, this, [this] { model_.reviewLatest(); });
    review->addWidget(writingTools_);
    writingToolsCaption_ = label(QString(), scaled(font(), -2), TrayWindowPalette::secondary, tab);
    review->addWidget(writingToolsCaption_);
    items->addLayout(review);

    recentDivider_ = divider(tab);
    items->addWidget(recentDivider_);
    recentSection_ = new QWidget(tab);
    auto* recent = new QVBoxLayout(recentSection_);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(5);
    QLabel* hint = label(TrayWindowTexts::copyHint, scaled(font(), 0, QFont::DemiBold), TrayWindowPalette::accent, recentSection_);
    hint->setContentsMargins(0, 0, 0, 1);
    recent->addWidget(hint);
    recentScroll_ = new QScrollArea(recentSection_);
    // The list takes the width of the viewport, so rows are fitted to it and only vertical
    // scrolling is needed. The height of the area is set in refreshHistory from the number of
    // items.
    recentScroll_->setWidgetResizable(true);
    recentScroll_->setFrameShape(QFrame::NoFrame);
    recentScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setAccessibleName(TrayWindowTexts::recentDictations);
    recentScroll_->viewport()->setAutoFillBackground(false);
    recent->addWidget(recentScroll_);
    items->addWidget(recentSection_);
    return tab;
}

QWidget* TrayWindowContent::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    settings_ = new QPushButton(TrayWindowTexts::settings, footer);
    settings_->setAccessibleName(TrayWindowTexts::settings);
    settings_->setMinimumHeight(28);
    // Shown only with its hook: a model built without one (tests) has no settings window.
    settings_->setVisible(static_cast<bool>(model_.hooks().showSettings));
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (model_.hooks().showSettings)
            model_.hooks().showSettings();
    });
    row->addWidget(settings_);
    row->addStretch(1);
    quit_ = new QPushButton(TrayWindowTexts::quit, footer);
    quit_->setAccessibleName(TrayWindowTexts::quit);
    quit_->setMinimumHeight(28);
    connect(quit_, &QPushButton::clicked, this, [this] {
        if (model_.hooks().quit)
            model_.hooks().quit();
    });
    row->addWidget(quit_);
    return footer;
}

// Called by TrayWindow::present while the window is still hidden and before it settles its
// layouts, so what is shown or hidden here already counts in the size the window opens with.
void TrayWindowContent::reset()
{
    // The notice exists only after showUpdates. Once it is hidden, the place they share stays open
    // only if the update card needs it.
    if (betaNotesProblem_ && !betaNotesProblem_->isHidden()) {
        betaNotesProblem_->hide();
        updateCardPlace_->setVisible(updateCard_ && !updateCard_->isHidden());
    }
    model_.setShowingMyWords(false);
    myWords_->model().reset();
    // Called directly as well, because the model emits nothing when Dictate was already the chosen
    // tab.
    showTab();
}

// Does nothing before showUpdates has built the notice. A second call while the notice is showing
// replaces both its message and the path the button copies.
void TrayWindowContent::showBetaNotesProblem(const QString& message, const QString& path)
{
    if (!betaNotesProblem_)
        return;
    // A long path breaks anywhere rather than running out of the window. The break marks are
    // only drawn: the line cannot be selected, and "Copy path" copies the path as it is.
    QString breakable = message;
    breakable.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    betaNotesMessage_->setText(breakable);
    // The accessible name gets the message without the break marks, so a screen reader is not
    // handed the invisible characters.
    betaNotesMessage_->setAccessibleName(message);
    betaNotesPath_ = path;
    betaNotesProblem_->show();
    updateCardPlace_->setVisible(true);
    emit resized();
}

// Takes effect once: a later call returns at the first check, and the model and callback of the
// first call stay in use.
void TrayWindowContent::showUpdates(UpdaterModel& updates, std::function<void()> openBetaNotes)
{
    if (updateColumn_)
        return;
    updateColumn_ = new UpdateColumn(updates, std::move(openBetaNotes), updateColumnPlace_);
    updateColumnPlace_->layout()->addWidget(updateColumn_);
    updateCard_ = new UpdateReadyCard(updates, updateCardPlace_);
    updateCardPlace_->layout()->addWidget(updateCard_);
    betaNotesProblem_ = new QWidget(updateCardPlace_);
    betaNotesProblem_->setObjectName(QStringLiteral("betaNotesProblem"));
    auto* problemRow = new QHBoxLayout(betaNotesProblem_);
    problemRow->setContentsMargins(0, 0, 0, 0);
    problemRow->setSpacing(10);
    betaNotesMessage_ = label(QString(), scaled(font(), -1, QFont::Normal), TrayWindowPalette::secondary, betaNotesProblem_);
    problemRow->addWidget(betaNotesMessage_, 1);
    // Through the clipboard the paste uses, never a selection Qt would copy on its own.
    copyBetaNotesPath_ = new QPushButton(UpdateTexts::copyPath, betaNotesProblem_);
    copyBetaNotesPath_->setAccessibleName(UpdateTexts::copyPath);
    connect(copyBetaNotesPath_, &QPushButton::clicked, this, [this] {
        if (model_.hooks().copyText)
            model_.hooks().copyText(betaNotesPath_);
    });
    problemRow->addWidget(copyBetaNotesPath_, 0, Qt::AlignVCenter);
    // Hidden explicitly, since a child that is not would appear along with its parent as soon as
    // the card opens the place.
    betaNotesProblem_->hide();
    updateCardPlace_->layout()->addWidget(betaNotesProblem_);
    // The place is open while the card or the notice wants to be shown. isHidden asks for each
    // widget's own flag; isVisible would also be false whenever the place, the tab or the window
    // is hidden, and the place could then never open again.
    const auto follow = [this] {
        updateCardPlace_->setVisible(!updateCard_->isHidden() || !betaNotesProblem_->isHidden());
        emit resized();
    };
    connect(updateCard_, &UpdateReadyCard::visibilityChanged, this, follow);
    // Run once by hand, as the card may have settled its visibility before the connection was
    // made.
    follow();
}

void TrayWindowContent::focusStart()
{
    // The keyboard starts on the tab picker.
    sections_->segment(model_.showingMyWords() ? 1 : 0)->setFocus(Qt::TabFocusReason);
}

void TrayWindowContent::refreshStatus()
{
    const TrayWindowStatus::Symbol symbol = model_.statusSymbol();
    const TrayWindowStatus::Tint tint = symbol.tint;
    // The tint is copied into the function because the symbol is a local that is gone when it runs
    // later. The palette is read at each call, so the colour belongs to the palette of that
    // moment.
    symbol_->setSymbol(symbol.name, [this, tint] {
        switch (tint) {
        case TrayWindowStatus::Tint::red: return TrayWindowPalette::red();
        case TrayWindowStatus::Tint::accent: return TrayWindowPalette::accent(palette());
        case TrayWindowStatus::Tint::secondary: break;
        }
        return TrayWindowPalette::secondary(palette());
    });
    status_->setText(model_.statusLine());
    status_->setAccessibleName(model_.statusLine());
}

void TrayWindowContent::refreshSetupRow()
{
    setupRow_->setVisible(!model_.settings().onboardingFinished());
    emit resized();
}

void TrayWindowContent::refreshCleanup()
{
    const CleanupLevel level = model_.settings().cleanupLevel();
    // An index of -1 leaves no segment chosen, while the tooltips below still describe the level
    // that is set.
    cleanup_->setSelected(cleanupIndex(level));
    cleanup_->setToolTip(CleanupLevelHelp::forLevel(level));
    for (int i = 0; i < 3; ++i)
        cleanup_->segment(i)->setToolTip(CleanupLevelHelp::forLevel(level));
    formatCaption_->setVisible(model_.showsFormatCaption());
    emit resized();
}

// Brings the review button up to date and rebuilds the list of recent dictations from scratch.
// Runs at construction and whenever the history changes its items.
void TrayWindowContent::refreshHistory()
{
    // A review this computer cannot do is not offered at all.
    const bool available = model_.writingToolsAvailable();
    writingTools_->setVisible(available);
    writingTools_->setEnabled(model_.canReview());
    // The model also has a caption for a missing review, but it is dropped here together with the
    // button. What can still appear is the hint to dictate first, when the history is empty.
    const std::optional<QString> caption = available ? model_.writingToolsCaption() : std::nullopt;
    writingToolsCaption_->setVisible(caption.has_value());
    writingToolsCaption_->setText(caption.value_or(QString()));

    const auto& items = model_.history().items();
    recentDivider_->setVisible(!items.empty());
    recentSection_->setVisible(!items.empty());
    // Made without a parent: setWidget below hands the list to the scroll area, which deletes the
    // previous list and its rows.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    bool first = true;
    for (const HistoryStore::Item& item : model_.recentItems()) {
        // The third argument tells the row whether a flagWrong hook is there to receive the
        // request.
        auto* row = new DictationRow(item, first, static_cast<bool>(model_.hooks().flagWrong), list);
        connect(row, &DictationRow::copyRequested, this, [this](const HistoryStore::Item& i) { model_.copy(i); });
        connect(row, &DictationRow::flagWrongRequested, this, [this](const HistoryStore::Item& i) { model_.flagWrong(i); });
        rows->addWidget(row);
        first = false;
    }
    // Keeps the rows at the top when they are shorter than the area, as a single one may be.
    rows->addStretch(1);
    recentScroll_->setWidget(list);
    // Takes the count of the whole history, not of the rows drawn; from three items on the height
    // is the same.
    recentScroll_->setFixedHeight(TrayWindowContentModel::recentListHeight(items.size()));
    // Must follow setWidget, because the rows are looked up through the scroll area's current
    // widget.
    if (myWords_)
        orderKeyboardFocus();
    emit resized();
}

// Reads the tab from the model and sets picker and tabs to match, so it can be called again at no
// cost when nothing changed. The tabs differ in height, hence the signal.
void TrayWindowContent::showTab()
{
    const bool myWords = model_.showingMyWords();
    sections_->setSelected(myWords ? 1 : 0);
    dictateTab_->setVisible(!myWords);
    myWordsHolder_->setVisible(myWords);
    emit resized();
}

} // namespace sayloft
