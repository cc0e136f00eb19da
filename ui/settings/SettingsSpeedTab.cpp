/*
 * Shows dictation speed figures worked out from the history, or a short text when there is nothing
 * to sum up. Changes to the history and clicks on the timing row both end in refresh, which
 * computes the summary again and fills the labels. Colours that are fixed into a pixmap or a
 * widget's own palette are handled apart, in showSymbol, which runs at the start and after each
 * palette change.
 */
#include "ui/settings/SettingsSpeedTab.h"

#include "services/words/HistoryStore.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsSymbols.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SpeedTexts.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {
namespace {

namespace T = SettingsTexts;

// Makes a wrapping label in the secondary text colour. Callers that need a single line, such as
// the header and the unit, turn wrapping off afterwards.
QLabel* dimmed(const QString& text, qreal scale = 1.0)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// The statistics card's faint rounded background, drawn from the palette so it follows dark and light.
class SpeedCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Uses the text colour at 8 % opacity, which gives a light grey on a light theme and a
        // slightly raised tone on a dark one. It is read at each paint, so a palette change needs
        // no other code.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

SettingsSpeedTab::SettingsSpeedTab(HistoryStore& history, QWidget* parent) : QWidget(parent), history_(history)
{
    QVBoxLayout* column = SettingsPage::scrolling(this, { 24, 24, 24, 24 }, 16, Qt::ScrollBarAlwaysOn).column;

    // The statistics card: one accessible element on a faint rounded background.
    auto* card = new SpeedCard;
    card->setAccessibleName(T::speedHeader);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    cardColumn->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    symbol_ = new QLabel;
    header->addWidget(symbol_);
    QLabel* title = dimmed(T::speedHeader);
    title->setWordWrap(false);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch();
    count_ = dimmed({}, 0.9);
    count_->setWordWrap(false);
    header->addWidget(count_);
    cardColumn->addLayout(header);

    empty_ = dimmed(T::speedEmpty);
    cardColumn->addWidget(empty_);

    // Groups the figures under one widget, so refresh can swap them with the empty text in one
    // step.
    figures_ = new QWidget;
    auto* figures = new QVBoxLayout(figures_);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    wpm_ = new QLabel;
    QFont big = wpm_->font();
    big.setPixelSize(30);
    big.setBold(true);
    wpm_->setFont(big);
    // Baseline alignment makes the 30 pixel number and the smaller texts beside it stand on the
    // same line.
    top->addWidget(wpm_, 0, Qt::AlignBaseline);
    QLabel* unit = dimmed(T::wpm);
    QFont unitFont = unit->font();
    unitFont.setBold(true);
    unit->setFont(unitFont);
    unit->setWordWrap(false);
    top->addWidget(unit, 0, Qt::AlignBaseline);
    top->addStretch();
    faster_ = new QLabel;
    faster_->setForegroundRole(QPalette::Highlight); // the accent colour
    QFont fasterFont = faster_->font();
    fasterFont.setWeight(QFont::DemiBold);
    faster_->setFont(fasterFont);
    top->addWidget(faster_, 0, Qt::AlignBaseline);
    figures->addLayout(top);
    // Depends only on a constant, so it is set once and refresh leaves it alone.
    benchmark_ = dimmed(SpeedTexts::typingBenchmarkText(SpeedTexts::typingBenchmarkWPM));
    benchmark_->setToolTip(T::benchmarkHelp);
    figures->addWidget(benchmark_);
    processing_ = new QPushButton;
    processing_->setFlat(true);
    processing_->setCursor(Qt::PointingHandCursor);
    processing_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    figures->addWidget(processing_);
    cardColumn->addWidget(figures_);
    column->addWidget(card);

    QLabel* captionLabel = dimmed(T::speedCaption);
    column->addWidget(captionLabel);
    column->addStretch();

    // Must come after symbol_ and processing_ are created, since it uses both.
    showSymbol();
    connect(processing_, &QPushButton::clicked, this, &SettingsSpeedTab::togglePreciseProcessingTime);
    connect(&history_, &HistoryStore::itemsChanged, this, &SettingsSpeedTab::refresh);
    refresh();
}

// Draws again what does not follow the palette by itself. The row's palette starts from the tab's
// current one and not from the button's, so old colours are not carried over.
void SettingsSpeedTab::showSymbol()
{
    symbol_->setPixmap(SettingsSymbols::pixmap(QStringLiteral("speedometer"), 16, palette().color(QPalette::WindowText),
        devicePixelRatioF()));
    // The timing row reads as secondary text, like the rest of the card.
    QPalette rowPalette = palette();
    // The row is a button and draws its text with ButtonText, so that role is given the secondary
    // colour for this widget alone.
    rowPalette.setColor(QPalette::ButtonText, rowPalette.color(QPalette::PlaceholderText));
    processing_->setPalette(rowPalette);
}

void SettingsSpeedTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showSymbol();
}

// Switches the timing row between a plain phrase and the exact time. The choice is kept only in
// this tab and is not written to the history.
void SettingsSpeedTab::togglePreciseProcessingTime()
{
    showPrecise_ = !showPrecise_;
    refresh();
}

// The count and the figures show only with a summary, the empty text only without one. The early
// return leaves old texts in the hidden labels; they are all set again before the next time they
// show.
void SettingsSpeedTab::refresh()
{
    const auto summary = HistoryStore::speedSummary(history_.items());
    count_->setVisible(summary.has_value());
    empty_->setVisible(!summary);
    figures_->setVisible(summary.has_value());
    if (!summary)
        return;
    count_->setText(SpeedTexts::dictationCountText(summary->dictationCount));
    wpm_->setText(QString::number(summary->wordsPerMinute));
    faster_->setText(SpeedTexts::timesFasterText(summary->timesFasterThanTyping));
    const double seconds = summary->averageProcessingSeconds;
    processing_->setText(showPrecise_ ? SpeedTexts::exactLatencyText(seconds)
                                      : QStringLiteral("Pasted in ") + SpeedTexts::latencyPhrase(seconds));
    // The tooltip names what a click will do, so it is the opposite of the current view: the plain
    // phrase offers the exact time, and the exact time offers the plain phrase.
    processing_->setToolTip(showPrecise_ ? T::showPlainTiming : T::showExactTiming);
}

} // namespace sayloft
