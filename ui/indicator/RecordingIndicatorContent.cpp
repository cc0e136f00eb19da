/*
 * Paints the pill and keeps its dot, text, colour and accessible name in step with the model's
 * phase. The phaseChanged signal runs applyPhase, which takes the text, colour and pulse from
 * look, stores them and requests a repaint. Geometry starts at sizeHint: pillRect centres that
 * size in the widget, and placeDot, pillPath and paintEvent build on pillRect. A change of text,
 * font or widget size must also reach placeDot, because the dot is a child widget that painting
 * does not move.
 */
#include "ui/indicator/RecordingIndicatorContent.h"

#include "ui/indicator/PulsingDot.h"
#include "ui/common/SystemColors.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sayloft {

namespace {

// The ultra-thin backdrop: nearly white on a light desktop, nearly black on a dark one;
// see-through where a compositor blends it, solid where none does.
QColor backdrop(bool dark, bool opaque)
{
    QColor c = dark ? QColor(38, 38, 40) : QColor(248, 248, 248);
    if (!opaque)
        c.setAlphaF(0.86f);
    return c;
}

QColor foreground(bool dark)
{
    return dark ? QColor(245, 245, 247) : QColor(29, 29, 31);
}

} // namespace

// The model is held by reference and must outlive this widget; the dot is deleted by Qt with its
// parent.
RecordingIndicatorContent::RecordingIndicatorContent(RecordingIndicatorModel& model, QWidget* parent) : QWidget(parent), model_(model), dot_(new PulsingDot(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&model_, &RecordingIndicatorModel::phaseChanged, this, &RecordingIndicatorContent::applyPhase);
    // The signal reports later changes alone, so the phase the model already holds is applied by
    // hand.
    applyPhase();
}

RecordingIndicatorLook RecordingIndicatorContent::look(const RecordingIndicatorPhase& phase)
{
    using Kind = RecordingIndicatorPhase::Kind;
    switch (phase.kind) {
    case Kind::starting:
        return { RecordingIndicatorTexts::starting, &SystemColors::orange, true };
    case Kind::recording:
        return { RecordingIndicatorTexts::listening, &SystemColors::red, true };
    case Kind::transcribing:
    case Kind::cleaning:
        return { RecordingIndicatorTexts::cleaningUp, &SystemColors::yellow, true };
    case Kind::typing:
        return { DictationTexts::typing, &SystemColors::green, true };
    case Kind::pasteHint:
        return { RecordingIndicatorTexts::pasteHint, &SystemColors::green, false };
    case Kind::notice:
        break;
    }
    return { phase.text, &SystemColors::blue, false };
}

void RecordingIndicatorContent::applyPhase()
{
    const RecordingIndicatorLook l = look(model_.phase());
    text_ = l.text;
    color_ = l.color;
    // Kept without the motion setting, so setReduceMotion can turn the pulse back on without
    // asking the model again.
    phasePulses_ = l.pulsing;
    dot_->setColor(color_->resolve());
    dot_->setPulsing(phasePulses_ && !reduceMotion_);
    setAccessibleName(text_);
    if (window() != this)
        window()->setAccessibleName(text_);
    // The size hint depends on text_. placeDot is called as well, because a layout that leaves the
    // widget's size alone sends no resizeEvent.
    updateGeometry();
    placeDot();
    update();
}

void RecordingIndicatorContent::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    dot_->setPulsing(phasePulses_ && !reduceMotion_);
}

void RecordingIndicatorContent::setOpaque(bool opaque)
{
    if (opaque == opaque_)
        return;
    opaque_ = opaque;
    update();
}

QFont RecordingIndicatorContent::textFont() const
{
    // A step below the body text, semibold.
    QFont f = QApplication::font();
    // A font set in pixels reports a point size of -1 and keeps its size. Otherwise 13 pt becomes
    // 12, while 8 pt would give 7.4 and is held at 8.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(8.0, f.pointSizeF() * 12.0 / 13.0));
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize RecordingIndicatorContent::sizeHint() const
{
    // One line at its full width: never wrapped, never cut.
    const QFontMetricsF metrics(textFont());
    const double textWidth = metrics.horizontalAdvance(text_);
    const double lineHeight = std::max<double>(PulsingDot::diameter, metrics.height());
    // placeDot and paintEvent repeat parts of this sum for the dot and the text, so change them
    // together. Rounding up keeps a fraction of a pixel from cutting the text: 150.2 becomes 151.
    const double width = horizontalPadding + PulsingDot::diameter + spacing + textWidth + horizontalPadding;
    const double height = verticalPadding + lineHeight + verticalPadding;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

QRectF RecordingIndicatorContent::pillRect() const
{
    const QSize pill = sizeHint();
    // A pill 151 wide in a widget 200 wide starts at 24.5. In a narrower widget the offset is
    // negative and the pill overhangs both sides equally.
    return { (width() - pill.width()) / 2.0, (height() - pill.height()) / 2.0, double(pill.width()),
        double(pill.height()) };
}

QPainterPath RecordingIndicatorContent::pillPath() const
{
    const QRectF r = pillRect();
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

void RecordingIndicatorContent::placeDot()
{
    const QRectF r = pillRect();
    dot_->move(static_cast<int>(std::round(r.left() + horizontalPadding)),
        static_cast<int>(std::round(r.center().y() - PulsingDot::diameter / 2.0)));
}

void RecordingIndicatorContent::resizeEvent(QResizeEvent*)
{
    placeDot();
}

void RecordingIndicatorContent::changeEvent(QEvent* event)
{
    // A switch between light and dark shows at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // Null until the first applyPhase. The named colour is kept, not its resolved value, so it
        // can be resolved again for the new palette.
        if (color_ != nullptr)
            dot_->setColor(color_->resolve());
        update();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        updateGeometry();
        placeDot();
    }
    QWidget::changeEvent(event);
}

void RecordingIndicatorContent::paintEvent(QPaintEvent*)
{
    const bool dark = NamedColors::isDarkAppearance();
    const QRectF pill = pillRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Without a compositor the window is masked to the capsule; the corners its jagged mask
    // lets through are filled with the same backdrop.
    if (opaque_)
        painter.fillRect(rect(), backdrop(dark, true));
    painter.setPen(Qt::NoPen);
    painter.setBrush(backdrop(dark, opaque_));
    painter.drawPath(pillPath());

    // The border, stroked inside the capsule.
    QColor border = foreground(dark);
    border.setAlphaF(0.12f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 1.0));
    // A 1-pixel pen straddles its path, so moving the path in by 0.5 keeps the whole stroke inside
    // the pill.
    const QRectF inner = pill.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    painter.setPen(foreground(dark));
    painter.setFont(textFont());
    const double textLeft = pill.left() + horizontalPadding + PulsingDot::diameter + spacing;
    // drawText clips to this rectangle; the extra pixel gives the text a little slack at its right
    // end.
    const QRectF textRect(textLeft, pill.top(), pill.right() - horizontalPadding - textLeft + 1, pill.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

} // namespace sayloft
