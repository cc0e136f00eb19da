#pragma once
// The recording indicator's pill: a coloured dot and one line of text on a capsule, drawn
// with QPainter at its ideal size in the middle of the widget. It observes a RecordingIndicatorModel, so a
// phase change redraws it without the window being rebuilt. Main thread only.
#include "ui/indicator/RecordingIndicatorModel.h"
#include "ui/common/NamedColors.h"

#include <QPainterPath>
#include <QWidget>

namespace sayloft {

class PulsingDot;

namespace RecordingIndicatorTexts {
inline const QString starting = QStringLiteral("Starting microphone\u2026");
inline const QString listening = QStringLiteral("Listening\u2026");
inline const QString cleaningUp = QStringLiteral("Cleaning up\u2026");
inline const QString pasteHint = QStringLiteral("Press Ctrl+V to paste");
} // namespace RecordingIndicatorTexts

// How a phase is drawn.
struct RecordingIndicatorLook {
    QString text;
    const NamedColor* color;
    bool pulsing; // before the reduced-motion setting is applied
};

class RecordingIndicatorContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 9;
    static constexpr int spacing = 9;

    explicit RecordingIndicatorContent(RecordingIndicatorModel& model, QWidget* parent = nullptr);

    static RecordingIndicatorLook look(const RecordingIndicatorPhase& phase);

    // With reduced motion no phase pulses.
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return reduceMotion_; }
    // Without a compositor the pill is painted fully opaque (the window is masked to it).
    void setOpaque(bool opaque);

    const QString& text() const { return text_; }
    const PulsingDot& dot() const { return *dot_; }
    // The pill's own size: the widget's ideal size.
    QSize sizeHint() const override;
    // Where the pill sits in the widget, and its outline.
    QRectF pillRect() const;
    QPainterPath pillPath() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void applyPhase();
    void placeDot();
    QFont textFont() const;

    RecordingIndicatorModel& model_;
    PulsingDot* dot_;
    QString text_;
    const NamedColor* color_ = nullptr;
    bool phasePulses_ = false;
    bool reduceMotion_ = false;
    bool opaque_ = false;
};

} // namespace sayloft
