/*
 * Draws the card that offers a downloaded update, and shows or hides it as the updater's
 * presentation changes. refresh() takes the sentence and the visibility from the same look()
 * function as the updates column. restyle() deals with colours alone, so a palette change can run
 * it without touching the content. paintEvent() draws the rounded background beneath the child
 * widgets, and a click on the button is handed to the model.
 */
#include "ui/tray/UpdateReadyCard.h"

#include "services/common/AppVersion.h"
#include "services/updates/UpdaterModel.h"
#include "ui/common/TrayWindowPalette.h"
#include "ui/common/NamedColors.h"
#include "ui/tray/UpdateSectionPresentation.h"
#include "ui/tray/UpdateTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {

namespace {

// A filled circle with a downward arrow cut out of it.
class DownloadedSymbol : public QWidget {
public:
    explicit DownloadedSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the fixed 20 by 20 size the circle spans 1 to 19 with its centre at (10, 10). The
        // shaft then runs from y 5.5 to 14.5, and the head joins its lower end from (6.5, 10.5)
        // and (13.5, 10.5).
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(NamedColors::updateReady.resolve());
        p.drawEllipse(r);
        // The arrow is painted over the disc in the window colour rather than erased, which makes
        // it read as a hole.
        QPen pen(palette().color(QPalette::Window), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = r.center();
        p.drawLine(QPointF(c.x(), r.top() + 4.5), QPointF(c.x(), r.bottom() - 4.5));
        p.drawPolyline(QPolygonF({ QPointF(c.x() - 3.5, c.y() + 0.5), QPointF(c.x(), r.bottom() - 4.5),
            QPointF(c.x() + 3.5, c.y() + 0.5) }));
    }
};

// An open circle with an arrow head: "reopen".
QIcon reopenIcon(const QColor& color)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF r(6, 6, 20, 20);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at 60 degrees and sweeps 300, leaving a gap at the upper right; its starting end, near (21,
    // 7.3), lies under the arrow head drawn below.
    p.drawArc(r, 60 * 16, 300 * 16);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({ QPointF(18, 2), QPointF(26, 7), QPointF(18, 11.5) }));
    return QIcon(pixmap);
}

} // namespace

UpdateReadyCard::UpdateReadyCard(UpdaterModel& updates, QWidget* parent)
    : QWidget(parent), updates_(updates)
{
    setObjectName(QStringLiteral("updateReadyCard"));
    setAccessibleName(UpdateTexts::cardTitle);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new DownloadedSymbol(this), 0, Qt::AlignVCenter);
    auto* title = new QLabel(UpdateTexts::cardTitle, this);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    stack->addLayout(titleRow);
    body_ = new QLabel(this);
    body_->setTextFormat(Qt::PlainText);
    body_->setWordWrap(true);
    stack->addWidget(body_);
    install_ = new QPushButton(UpdateTexts::installAndReopen, this);
    install_->setAccessibleName(UpdateTexts::installAndReopen);
    install_->setMinimumHeight(32);
    install_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(install_, &QPushButton::clicked, this, [this] { updates_.installAndRelaunch(); });
    stack->addWidget(install_);

    connect(&updates_, &UpdaterModel::presentationChanged, this, &UpdateReadyCard::refresh);
    // Both calls use body_ and install_, so they come after the widgets exist. Nothing can be
    // connected to visibilityChanged yet, so an owner has to look at the card's first visibility
    // itself.
    restyle();
    refresh();
}

void UpdateReadyCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The desktop switched between light and dark: the colours are picked again.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void UpdateReadyCard::restyle()
{
    // The palette is changed on the label, not on the card, so this does not lead back into the
    // card's changeEvent().
    QPalette bodyPalette = body_->palette();
    bodyPalette.setColor(QPalette::WindowText, TrayWindowPalette::secondary(palette()));
    body_->setPalette(bodyPalette);
    const QColor accent = NamedColors::updateReady.resolve();
    const QColor onAccent = NamedColors::isDarkAppearance() ? QColor(Qt::black) : QColor(Qt::white);
    // The icon's pixels and the style sheet hold fixed colours, which is why both are rebuilt when
    // the palette changes.
    install_->setIcon(reopenIcon(onAccent));
    install_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                           " padding: 6px 10px; font-weight: 600; }"
                                           "QPushButton:pressed { background: %3; }"
                                           "QPushButton:focus { border: 2px solid palette(highlight); }")
                                .arg(accent.name(), onAccent.name(), accent.darker(120).name()));
}

void UpdateReadyCard::refresh()
{
    // No unavailable reason or install problem is passed, because the card's fields depend on
    // neither.
    const auto look = UpdateSectionPresentation::look(updates_.presentation(), updates_.canCheck(),
        AppVersion::shortDisplayString(), AppVersion::isPrerelease(), std::nullopt, updates_.route());
    const bool show = look.cardVersion.has_value();
    if (show)
        body_->setText(look.cardText);
    // isHidden() tells the card's own state. isVisible() would be false whenever the tray window
    // is closed, and a card that stays shown would then be reported as having just appeared.
    const bool wasShown = !isHidden();
    setVisible(show);
    // Sent after setVisible(), so a listener that measures the layout finds the new state.
    if (show != wasShown)
        emit visibilityChanged();
}

void UpdateReadyCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = NamedColors::updateReady.resolve();
    QColor fill = color;
    fill.setAlphaF(0.11);
    QColor border = color;
    border.setAlphaF(0.42);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel border inside the widget: at a width of 300 the
    // path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, fill);
    p.setPen(QPen(border, 1));
    // The painter has no brush set, so this adds the outline without covering the translucent
    // fill.
    p.drawPath(shape);
}

} // namespace sayloft
