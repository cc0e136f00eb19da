#pragma once
// The talk key on a drawing of the keyboard's bottom row: the key highlighted and pulsing,
// a hand bobbing above it, and the caption naming the key and where it sits. Nothing moves
// when the desktop asks for less motion.
#include "ui/KeyboardHintPresentation.h"

#include <QWidget>

class QTimer;

namespace sayloft {

// The drawing alone (pointer row over the cap row).
class KeyboardHintPicture : public QWidget {
public:
    KeyboardHintPicture(KeyboardHintPresentation hint, bool animate, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // 0 at rest, 1 at the swell; follows an ease-in-out wave of 0.85 s each way.
    double pulse() const { return pulse_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startPulsing();

    KeyboardHintPresentation hint_;
    bool animate_;
    double pulse_ = 0;
    double startedAt_ = 0;
    QTimer* timer_ = nullptr;
};

class KeyboardHintView : public QWidget {
public:
    KeyboardHintView(HotkeyChoice key, bool reduceMotion, QWidget* parent = nullptr);
    HotkeyChoice key() const { return key_; }

private:
    HotkeyChoice key_;
};

} // namespace sayloft
