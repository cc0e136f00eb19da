/*
 * Draws the tray window's buttons, rows and panels with QPainter and turns clicks and keys into
 * choices or signals. SegmentedPicker puts its SegmentButtons in one exclusive group, and the
 * buttons reach that group through group() to move the focus and the choice. DictationRow measures
 * and paints through the same wrapping helper, so the height it asks for matches the lines it
 * draws. Rows and word buttons paint the fill first, then the focus ring, then the text, so no
 * step covers an earlier one.
 */
#include "ui/common/TrayWindowWidgets.h"

#include "ui/common/TrayWindowPalette.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/common/NamedColors.h"
#include "ui/common/TraySymbol.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <algorithm>

namespace sayloft {

namespace {

constexpr int rowPadX = 10;
constexpr int rowPadY = 8;
constexpr int rowMinTextHeight = 44;

// The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring inside the
// widget. The painter keeps the ring's pen afterwards, so callers set their own before drawing
// text.
void drawFocusRing(QPainter& p, const QWidget& w, double radius)
{
    if (!w.hasFocus())
        return;
    p.setPen(QPen(TrayWindowPalette::accent(w.palette()), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w.rect()).adjusted(1, 1, -1, -1), radius, radius);
}

} // namespace

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList result;
    // A caller that subtracts its padding can arrive below zero: a row 15 wide asks for 15 - 20 =
    // -5, which becomes 1.
    width = std::max(width, 1);
    // A preview reads as one text: its lines joined with spaces, so a dictation laid out in
    // paragraphs shows as much of its words as a one-line dictation would.
    const QString shown = maxLines > 0 ? text.simplified() : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A preview has no line breaks left after simplified(), so this loop runs once for it and the
    // break below ends the whole result. In full text an empty paragraph still yields one blank
    // line.
    for (const QString& paragraph : shown.split(QChar('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's length is read, since it decides how many
            // characters the line takes and where the next one starts.
            line.setLineWidth(width);
            // With maxLines 2 the first line is added as wrapped; at the second, result holds 1 =
            // 2 - 1 lines, so everything from that line's start is elided into it. With maxLines 1
            // this happens at once.
            if (maxLines > 0 && result.size() == maxLines - 1) {
                // The last line shown holds the rest, cut with "…" where it does not fit.
                result << QFontMetrics(font).elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            result << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return result;
}

SegmentButton::SegmentButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 24, std::max(28, metrics.height() + 10) };
}

void SegmentButton::focusInEvent(QFocusEvent* event)
{
    // Tab and Shift+Tab stop once at a picker, on its chosen segment.
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton* chosen = group() ? group()->checkedButton() : nullptr;
    // Passing the same reason on does not loop: the chosen segment is checked, so it falls through
    // to the base class. A click, or a picker with nothing chosen, keeps the focus here.
    if (byTab && !isChecked() && chosen != nullptr && chosen != this && chosen->isVisible()) {
        chosen->setFocus(event->reason());
        return;
    }
    QAbstractButton::focusInEvent(event);
}

void SegmentButton::keyPressEvent(QKeyEvent* event)
{
    // Left and Right walk the picker and choose as they go, as in a group of radio buttons;
    // Tab leaves the picker.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    QButtonGroup* picker = group();
    if (step == 0 || picker == nullptr) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    const QList<QAbstractButton*> segments = picker->buttons();
    const auto at = segments.indexOf(this) + step;
    // No wrap at the ends: with three segments, Right on index 2 gives 3 and nothing changes, yet
    // the key is still accepted so that no parent acts on it.
    if (at >= 0 && at < segments.size()) {
        // click() rather than setChecked() makes the group report the choice, as a mouse click
        // would. The focus reason is not a Tab one, so focusInEvent does not redirect it.
        segments[at]->click();
        segments[at]->setFocus(Qt::OtherFocusReason);
    }
    event->accept();
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    // The chosen segment takes the accent fill: the style's own "pressed" shade of a checked
    // button is nearly invisible on a dark palette.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = isChecked() ? TrayWindowPalette::accent(pal) : pal.color(QPalette::Button);
    // lighter() takes a percentage, and below 100 it darkens: hover or press brightens the fill in
    // dark appearance and dims it slightly in light.
    if (!isChecked() && (isDown() || underMouse()))
        fill = fill.lighter(NamedColors::isDarkAppearance() ? 130 : 95);
    p.setPen(isChecked() ? Qt::NoPen : QPen(TrayWindowPalette::withOpacity(pal.color(QPalette::WindowText), 0.18), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 5, 5);
    p.setPen(isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
    QFont f = font();
    if (isChecked())
        f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        // Around the accent fill the ring must differ from it.
        p.setPen(QPen(isChecked() ? pal.color(QPalette::HighlightedText) : TrayWindowPalette::accent(pal), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
}

SegmentedPicker::SegmentedPicker(const QString& accessibleName, const QStringList& options, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    group_.setExclusive(true);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new SegmentButton(options[i], this);
        button->setCheckable(true);
        button->setAccessibleName(options[i]);
        button->setMinimumHeight(28);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is the option's index, so picked(), selected() and segment() all speak in
        // positions of the options list.
        group_.addButton(button, i);
        row->addWidget(button);
    }
    // idClicked comes from clicks, including the click() in keyPressEvent, but not from
    // setChecked(), so setSelected() changes the choice without emitting picked().
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
}

void SegmentedPicker::setSelected(int index)
{
    if (index < 0) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // all are cleared, then restored.
        group_.setExclusive(false);
        for (QAbstractButton* b : group_.buttons())
            b->setChecked(false);
        group_.setExclusive(true);
        return;
    }
    if (QAbstractButton* b = group_.button(index))
        b->setChecked(true);
}

int SegmentedPicker::selected() const
{
    return group_.checkedId();
}

QAbstractButton* SegmentedPicker::segment(int index) const
{
    return group_.button(index);
}

DictationRow::DictationRow(HistoryStore::Item item, bool isLatest, bool offerFlagWrong, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), isLatest_(isLatest), offerFlagWrong_(offerFlagWrong)
{
    // Older rows use a font one point smaller, but not below 6: 9 becomes 8, 6.5 becomes 6.
    // lines() measures with this font too.
    if (!isLatest_) {
        QFont callout = font();
        callout.setPointSizeF(std::max(6.0, callout.pointSizeF() - 1));
        setFont(callout);
    }
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(TrayWindowTexts::rowHelp);
    setAccessibleName(isLatest_ ? TrayWindowTexts::latestPrefix + item_.text : item_.text);
    setAccessibleDescription(TrayWindowTexts::rowAccessibleHint);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] { emit copyRequested(item_); });
}

QStringList DictationRow::lines(int width) const
{
    return wrappedLines(item_.text, font(), width - 2 * rowPadX, isLatest_ ? 0 : olderRowLines);
}

int DictationRow::heightForWidth(int width) const
{
    // With a line spacing of 16, two lines take 32, so the minimum of 44 counts and the row is 44
    // + 16 = 60 high; four lines take 64 and give 80.
    const int textHeight = static_cast<int>(lines(width).size()) * fontMetrics().lineSpacing();
    return std::max(rowMinTextHeight, textHeight) + 2 * rowPadY;
}

QSize DictationRow::sizeHint() const
{
    const int width = std::max(this->width(), 200);
    return { width, heightForWidth(width) };
}

void DictationRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(isLatest_ ? QPen(TrayWindowPalette::withOpacity(TrayWindowPalette::accent(pal), 0.4), 1) : Qt::NoPen);
    QColor fill = isLatest_ ? TrayWindowPalette::withOpacity(TrayWindowPalette::accent(pal), 0.12)
                            : TrayWindowPalette::withOpacity(pal.color(QPalette::WindowText), 0.06);
    if (isDown())
        fill = TrayWindowPalette::withOpacity(TrayWindowPalette::accent(pal), 0.22);
    p.setBrush(fill);
    p.drawRoundedRect(shape, 6, 6);
    drawFocusRing(p, *this, 6);

    p.setPen(pal.color(QPalette::WindowText));
    const QStringList shown = lines(width());
    const int lineHeight = fontMetrics().lineSpacing();
    // At a line spacing of 16, one line starts at 8 + (44 - 16) / 2 = 22; three lines take 48, the
    // offset is held at 0 and they start at 8.
    const int textHeight = static_cast<int>(shown.size()) * lineHeight;
    // Short texts sit in the middle of the minimum height, as a single line would.
    int y = rowPadY + std::max(0, (rowMinTextHeight - textHeight) / 2);
    for (const QString& line : shown) {
        p.drawText(QRect(rowPadX, y, width() - 2 * rowPadX, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void DictationRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(TrayWindowTexts::copy);
    QAction* flag = offerFlagWrong_ ? menu.addAction(TrayWindowTexts::thisWasWrong) : nullptr;
    // exec() waits until the menu closes and returns null when it is dismissed. flag is null too
    // when not offered, so without the null test below a dismissed menu would count as a flag.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy)
        emit copyRequested(item_);
    else if (chosen != nullptr && chosen == flag)
        emit flagWrongRequested(item_);
}

TokenButton::TokenButton(const QString& display, QWidget* parent)
    : QAbstractButton(parent)
{
    QFont callout = font();
    callout.setPointSizeF(std::max(6.0, callout.pointSizeF() - 1));
    setFont(callout);
    setText(display);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize TokenButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 10, metrics.height() + 4 };
}

void TokenButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = TrayWindowPalette::accent(palette());
    p.setPen(Qt::NoPen);
    p.setBrush(TrayWindowPalette::withOpacity(accent, isDown() ? 0.3 : 0.1));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    drawFocusRing(p, *this, 5);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(5, 2, -5, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

SetupRowButton::SetupRowButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SetupRowButton::sizeHint() const
{
    return { 200, fontMetrics().height() + 20 };
}

void SetupRowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = TrayWindowPalette::accent(palette());
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(Qt::NoPen);
    p.setBrush(TrayWindowPalette::withOpacity(accent, isDown() ? 0.3 : 0.15));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    drawFocusRing(p, *this, 8);
    const int icon = fontMetrics().height();
    const int y = (height() - icon) / 2;
    TraySymbol::paint(p, QStringLiteral("wand.and.stars"), QRectF(10, y, icon, icon), ink);
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    p.setFont(bold);
    p.setPen(ink);
    // For icon 16 and width 300 the text runs from 34 to 34 + 232 = 266, short of the chevron at
    // about 279.
    p.drawText(QRect(10 + icon + 8, 0, width() - icon * 2 - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    TraySymbol::paint(p, QStringLiteral("chevron.right"), QRectF(width() - 10 - icon * 0.7, y + icon * 0.15, icon * 0.7, icon * 0.7),
        TrayWindowPalette::secondary(palette()));
}

ToneLabel::ToneLabel(const QString& text, std::function<QColor(const QPalette&)> tone, QWidget* parent)
    : QLabel(text, parent), tone_(std::move(tone))
{
    applyTone();
}

void ToneLabel::applyTone()
{
    // setPalette() sends a PaletteChange that comes back through changeEvent while this still
    // runs; applying_ stops that from recursing. An empty tone_ leaves the label's colour alone.
    if (!tone_ || applying_)
        return;
    applying_ = true;
    QPalette p = palette();
    // Derived from the application's palette, because the label's own WindowText already holds the
    // last result and would be toned a second time.
    p.setColor(QPalette::WindowText, tone_(QApplication::palette()));
    setPalette(p);
    applying_ = false;
}

void ToneLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyTone();
}

// fill must hold a function: paintEvent calls it without a test, unlike ToneLabel, which accepts
// an empty one.
RoundedPanel::RoundedPanel(std::function<QColor(const QPalette&)> fill, double radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius)
{
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_(palette()));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

} // namespace sayloft
