#pragma once
// The indicator's 13-point dot. Pulsing, it swings endlessly between a small, dim state
// (scale 0.6, opacity 0.55) and the full one, easing in and out over 0.6 s each way; static,
// it is a plain full circle. The swing runs only while the dot is on screen. Main thread only.
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace sayloft {

class PulsingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 13;
    static constexpr int halfSwingMs = 600;

    explicit PulsingDot(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setPulsing(bool pulsing);
    bool pulsing() const { return pulsing_; }
    bool animating() const { return swing_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return { diameter, diameter }; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void startSwing();

    QColor color_;
    bool pulsing_ = false;
    double progress_ = 1.0; // 0 = small and dim, 1 = full
    QVariantAnimation swing_;
};

} // namespace sayloft
