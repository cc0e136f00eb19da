/*
 * Builds the My Words screen and keeps it in step with its model. Typing, the buttons and a tapped
 * word call the model; its signals come back to refreshFields and refreshConfirmation, which copy
 * the state into the widgets. The lists take another path: the dictionary's entriesChanged runs
 * refreshEntries and the history's itemsChanged runs rebuildRecent, and both build their rows
 * anew. Pointers to rows or word buttons therefore do not survive a refresh. Entry rows carry
 * their data in item roles, which EntryDelegate reads to paint them and to handle clicks on the
 * trash mark.
 */
#include "ui/mywords/MyWordsView.h"

#include "ui/common/FlowLayout.h"
#include "ui/common/TrayWindowPalette.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/common/TrayWindowWidgets.h"
#include "ui/common/TraySymbol.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace sayloft {

namespace {

// refreshEntries fills these roles for real entries. The row for an empty list has no wrong text,
// and that is how the delegate and removeSelected tell it apart.
constexpr int entryIdRole = Qt::UserRole;
constexpr int entryWrongRole = Qt::UserRole + 1;
constexpr int entryRightRole = Qt::UserRole + 2;

QFont scaled(QFont font, double delta, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + delta));
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text, const QFont& font, bool secondary, QWidget* parent)
{
    std::function<QColor(const QPalette&)> tone;
    if (secondary)
        tone = TrayWindowPalette::secondary;
    auto* l = new ToneLabel(text, std::move(tone), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(true);
    return l;
}

// One entry: wrong (secondary) → right (medium), and the trash mark at the trailing edge; a
// click on the mark removes the entry.
class EntryDelegate : public QStyledItemDelegate {
public:
    // The parent is also the context of the queued removal in editorEvent, so it must not be null.
    EntryDelegate(std::function<void(const QUuid&)> remove, QObject* parent)
        : QStyledItemDelegate(parent), remove_(std::move(remove))
    {
    }

    static QRect trashRect(const QRect& row)
    {
        const int side = 16;
        // Shared by paint and editorEvent, so the drawn mark and its click area agree. In a row
        // 300 wide and 30 high at 0,0, right() is 299 and the centre is at 14, so the square
        // starts at 277,6.
        return { row.right() - side - 6, row.center().y() - side / 2, side, side };
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), option.fontMetrics.height() + 12 };
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString wrong = index.data(entryWrongRole).toString();
        const QString right = index.data(entryRightRole).toString();
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style draws the row's background and selection; without this it would also draw the
        // item's text under the text painted below.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, p, option.widget);
        if (wrong.isEmpty()) { // the "No words yet." row
            p->setPen(TrayWindowPalette::secondary(option.palette));
            p->drawText(option.rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect trash = trashRect(option.rect);
        // Room left for both phrases after the margins and the arrow. With the mark at 277 and the
        // row at 0 this is 241, so each phrase may take 120 pixels.
        const int available = trash.left() - option.rect.left() - 8 - 8 - 20;
        const QFontMetrics metrics(option.font);
        // Each side gets half the room; long phrases are cut with "…".
        const QString shownWrong = metrics.elidedText(wrong, Qt::ElideRight, available / 2);
        const QString shownRight = metrics.elidedText(right, Qt::ElideRight, available / 2);
        int x = option.rect.left() + 8;
        const int h = option.rect.height();
        const int y = option.rect.top();
        p->setPen(TrayWindowPalette::secondary(option.palette));
        p->drawText(QRect(x, y, available / 2, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownWrong);
        x += metrics.horizontalAdvance(shownWrong) + 6;
        const int arrow = metrics.height() * 3 / 4;
        TraySymbol::paint(*p, QStringLiteral("arrow.right"), QRectF(x, y + (h - arrow) / 2.0, arrow, arrow),
            TrayWindowPalette::tertiary(option.palette));
        x += arrow + 6;
        QFont medium = option.font;
        medium.setWeight(QFont::Medium);
        p->setFont(medium);
        p->setPen(option.palette.color(QPalette::WindowText));
        // The phrase was cut with the metrics of the row's own font but is drawn in the medium
        // weight, which can run wider; the 8 extra pixels allow for that.
        p->drawText(QRect(x, y, available / 2 + 8, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownRight);
        TraySymbol::paint(*p, QStringLiteral("trash"), QRectF(trash), TrayWindowPalette::red());
        p->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        // Returning false leaves the event to the list's usual handling. The row for an empty list
        // has nothing to remove.
        if (event->type() != QEvent::MouseButtonRelease || index.data(entryWrongRole).toString().isEmpty())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !trashRect(option.rect).contains(mouse->position().toPoint()))
            return false;
        // Read now, because the index may no longer be valid when the queued call runs. The lambda
        // owns copies of the id and the callback, so it needs nothing from the delegate.
        const QUuid id = index.data(entryIdRole).toUuid();
        // After this event: removing rebuilds the list under the view's feet.
        QMetaObject::invokeMethod(parent(), [remove = remove_, id] { remove(id); }, Qt::QueuedConnection);
        return true;
    }

private:
    std::function<void(const QUuid&)> remove_;
};

} // namespace

// The dictionary and the history are passed on by reference and must outlive the view. The widgets
// must exist before the refresh calls at the end, which write to them.
MyWordsView::MyWordsView(bool compact, CorrectionsDictionary& dictionary, HistoryStore& history,
    MyWordsModel::RecordEvent record, QWidget* parent)
    : QWidget(parent), compact_(compact), model_(std::make_unique<MyWordsModel>(dictionary, history, std::move(record)))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(compact_ ? 0 : 12, compact_ ? 0 : 12, compact_ ? 0 : 12, compact_ ? 0 : 12);
    layout_->setSpacing(10);

    layout_->addWidget(label(TrayWindowTexts::myWordsTitle, scaled(font(), 0, QFont::DemiBold), false, this));
    layout_->addWidget(label(TrayWindowTexts::myWordsHint, scaled(font(), -1), true, this));

    recentSection_ = new QWidget(this);
    auto* recent = new QVBoxLayout(recentSection_);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(4);
    recent->addWidget(label(TrayWindowTexts::recentCaption, scaled(font(), -2), true, recentSection_));
    recentScroll_ = new QScrollArea(recentSection_);
    recentScroll_->setWidgetResizable(true);
    recentScroll_->setFrameShape(QFrame::NoFrame);
    recentScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    recentScroll_->setFixedHeight(compact_ ? 110 : 150);
    recentScroll_->setAccessibleName(TrayWindowTexts::recentDictations);
    recentScroll_->viewport()->setAutoFillBackground(false);
    recent->addWidget(recentScroll_);
    layout_->addWidget(recentSection_);

    wrongField_ = new QLineEdit(this);
    wrongField_->setPlaceholderText(TrayWindowTexts::iHear);
    wrongField_->setAccessibleName(TrayWindowTexts::iHear);
    rightField_ = new QLineEdit(this);
    rightField_->setPlaceholderText(TrayWindowTexts::writeItAs);
    rightField_->setAccessibleName(TrayWindowTexts::writeItAs);
    addButton_ = new QPushButton(TrayWindowTexts::add, this);
    addButton_->setAccessibleName(TrayWindowTexts::add);
    // In a dialog an auto-default button can be pressed by Return. Return has its own path here,
    // from rightField_ to add.
    addButton_->setAutoDefault(false);
    // The compact form puts the fields on two lines and has no clear button, so other methods test
    // clearButton_ before they use it.
    if (compact_) {
        auto* form = new QVBoxLayout;
        form->setSpacing(8);
        wrongField_->setMinimumHeight(28);
        rightField_->setMinimumHeight(28);
        addButton_->setMinimumHeight(28);
        form->addWidget(wrongField_);
        auto* second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(rightField_, 1);
        second->addWidget(addButton_);
        form->addLayout(second);
        layout_->addLayout(form);
    } else {
        auto* form = new QHBoxLayout;
        form->setSpacing(6);
        form->addWidget(wrongField_, 1);
        clearButton_ = new QPushButton(this);
        clearButton_->setFlat(true);
        clearButton_->setIcon(TraySymbol::icon(QStringLiteral("xmark.circle.fill"), 16, TrayWindowPalette::secondary(palette())));
        clearButton_->setToolTip(TrayWindowTexts::clear);
        clearButton_->setAccessibleName(TrayWindowTexts::clear);
        form->addWidget(clearButton_);
        auto* arrow = new SymbolView(QStringLiteral("arrow.right"), QSize(14, 14),
            [this] { return TrayWindowPalette::secondary(palette()); }, this);
        form->addWidget(arrow);
        form->addWidget(rightField_, 1);
        form->addWidget(addButton_);
        layout_->addLayout(form);
        connect(clearButton_, &QPushButton::clicked, model_.get(), &MyWordsModel::clearWrong);
    }

    confirmationRow_ = new QWidget(this);
    auto* confirmation = new QHBoxLayout(confirmationRow_);
    confirmation->setContentsMargins(0, 0, 0, 0);
    confirmation->setSpacing(4);
    confirmation->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), QSize(13, 13),
        [] { return TrayWindowPalette::green(); }, confirmationRow_));
    confirmationText_ = new ToneLabel(QString(), [](const QPalette&) { return TrayWindowPalette::green(); }, confirmationRow_);
    confirmationText_->setTextFormat(Qt::PlainText);
    confirmationText_->setFont(scaled(font(), -2));
    confirmationText_->setMinimumWidth(0);
    // The ignored width keeps a long pair from widening the window; the tooltip set in
    // refreshConfirmation holds the full text.
    confirmationText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    confirmation->addWidget(confirmationText_, 1);
    layout_->addWidget(confirmationRow_);

    heading_ = label(QString(), scaled(font(), -2), true, this);
    heading_->setContentsMargins(0, 2, 0, 0);
    layout_->addWidget(heading_);

    list_ = new QListWidget(this);
    list_->setAccessibleName(TrayWindowTexts::wordsIFix);
    list_->setMinimumHeight(110);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list does not own its delegate, so this widget is made the parent and deletes it.
    list_->setItemDelegate(new EntryDelegate([this](const QUuid& id) { model_->remove(id); }, this));
    list_->installEventFilter(this);
    layout_->addWidget(list_, 1);

    // textEdited reports the user's edits but not setText, so the text that refreshFields writes
    // does not come back to the model.
    connect(wrongField_, &QLineEdit::textEdited, model_.get(), &MyWordsModel::setNewWrong);
    connect(rightField_, &QLineEdit::textEdited, model_.get(), &MyWordsModel::setNewRight);
    connect(rightField_, &QLineEdit::returnPressed, model_.get(), &MyWordsModel::add);
    connect(addButton_, &QPushButton::clicked, model_.get(), &MyWordsModel::add);
    connect(model_.get(), &MyWordsModel::fieldsChanged, this, &MyWordsView::refreshFields);
    connect(model_.get(), &MyWordsModel::lastAddedChanged, this, &MyWordsView::refreshConfirmation);
    connect(model_.get(), &MyWordsModel::rightFieldFocusRequested, rightField_, [this] { rightField_->setFocus(Qt::OtherFocusReason); });
    // Connected to the stores and not to the model, so changes they announce from elsewhere show
    // up here as well.
    connect(&dictionary, &CorrectionsDictionary::entriesChanged, this, &MyWordsView::refreshEntries);
    connect(&history, &HistoryStore::itemsChanged, this, &MyWordsView::rebuildRecent);

    // The signals cover later changes; these calls show the state that exists now. The rebuilt
    // signal of this first pass is sent before a caller can connect to it.
    rebuildRecent();
    refreshEntries();
    refreshFields();
    refreshConfirmation();
}

MyWordsView::~MyWordsView() = default;

void MyWordsView::rebuildRecent()
{
    const std::vector<HistoryStore::Item> items = model_->recentItems();
    recentSection_->setVisible(!items.empty());
    // Has no parent yet; setWidget below takes ownership. The complete content is built first and
    // swapped in at the end.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(8);
    for (const HistoryStore::Item& item : items) {
        auto* row = new RoundedPanel([](const QPalette& p) { return TrayWindowPalette::withOpacity(p.color(QPalette::WindowText), 0.06); }, 6, content);
        auto* flow = new FlowLayout(4, 4, row);
        flow->setContentsMargins(6, 6, 6, 6);
        int count = 0;
        for (const MishearReview::Token& token : MishearReview::tokens(item.text)) {
            // Counts plain and tappable tokens alike. A text with exactly maxTokensPerRow tokens
            // is shown whole; with more, one ellipsis stands for the rest.
            if (++count > maxTokensPerRow) {
                flow->addWidget(label(QStringLiteral("\u2026"), scaled(font(), -1), true, row));
                break;
            }
            if (token.seed.isEmpty()) {
                QLabel* plain = label(token.display, scaled(font(), -1), true, row);
                plain->setWordWrap(false);
                flow->addWidget(plain);
                continue;
            }
            auto* button = new TokenButton(token.display, row);
            button->setToolTip(TrayWindowTexts::tapToFix(token.seed));
            button->setAccessibleName(token.display);
            button->setAccessibleDescription(TrayWindowTexts::tapToFix(token.seed));
            // The token is captured by value because the vector it comes from is gone once the
            // loop ends. pickToken fills the wrong field, then asks for the focus to move to the
            // right one.
            connect(button, &QAbstractButton::clicked, model_.get(), [this, token] { model_->pickToken(token); });
            flow->addWidget(button);
        }
        rows->addWidget(row);
    }
    rows->addStretch(1);
    recentScroll_->setWidget(content); // deletes the previous rows
    // Sent after the swap, so a listener that calls focusOrder gets the new buttons.
    emit rebuilt();
}

// The word buttons in the result are deleted by the next rebuildRecent, so ask again after each
// rebuilt signal.
std::vector<QWidget*> MyWordsView::focusOrder() const
{
    std::vector<QWidget*> order;
    if (QWidget* content = recentScroll_->widget()) {
        for (TokenButton* token : content->findChildren<TokenButton*>())
            order.push_back(token);
    }
    order.push_back(wrongField_);
    if (clearButton_)
        order.push_back(clearButton_);
    order.push_back(rightField_);
    order.push_back(addButton_);
    order.push_back(list_);
    return order;
}

void MyWordsView::refreshEntries()
{
    const auto& entries = model_->dictionary().entries();
    heading_->setText(model_->listHeading());
    list_->clear();
    if (entries.empty()) {
        auto* empty = new QListWidgetItem(TrayWindowTexts::noWordsYet, list_);
        empty->setFlags(Qt::ItemIsEnabled);
        return;
    }
    for (const CorrectionsDictionary::Entry& entry : entries) {
        auto* row = new QListWidgetItem(list_);
        row->setData(entryIdRole, entry.id);
        row->setData(entryWrongRole, entry.wrong);
        row->setData(entryRightRole, entry.right);
        // The row has no display text, as the delegate paints the phrases itself, so a screen
        // reader gets the pair from this role.
        row->setData(Qt::AccessibleTextRole, entry.wrong + QStringLiteral(" \u2192 ") + entry.right);
        row->setData(Qt::AccessibleDescriptionRole, QStringLiteral("Press Delete to remove"));
        row->setToolTip(entry.wrong + QStringLiteral(" \u2192 ") + entry.right);
    }
}

void MyWordsView::refreshFields()
{
    // setText moves the cursor to the end, so it is skipped when the text already matches.
    // Otherwise typing in the middle of a word would throw the cursor out of place at each key.
    if (wrongField_->text() != model_->newWrong())
        wrongField_->setText(model_->newWrong());
    if (rightField_->text() != model_->newRight())
        rightField_->setText(model_->newRight());
    addButton_->setEnabled(!model_->isAddDisabled());
    if (clearButton_)
        clearButton_->setVisible(!model_->newWrong().isEmpty());
}

void MyWordsView::refreshConfirmation()
{
    const auto& added = model_->lastAdded();
    confirmationRow_->setVisible(added.has_value());
    if (added) {
        const QString text = TrayWindowTexts::added + *added;
        confirmationText_->setText(text);
        confirmationText_->setToolTip(text);
        confirmationText_->setAccessibleName(text);
    }
}

bool MyWordsView::eventFilter(QObject* watched, QEvent* event)
{
    // Delete removes the chosen entry, as the trash mark does.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // The key is consumed even when nothing is selected, so the list's own handling does
            // not see it.
            removeSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MyWordsView::removeSelected()
{
    QListWidgetItem* current = list_->currentItem();
    // There is no current item when no row is chosen, and the row for an empty list has no wrong
    // text.
    if (current == nullptr || current->data(entryWrongRole).toString().isEmpty())
        return;
    // The id is read before remove runs, since the dictionary's signal may rebuild the list and
    // delete the item. After this call current must not be used.
    model_->remove(current->data(entryIdRole).toUuid());
}

} // namespace sayloft
