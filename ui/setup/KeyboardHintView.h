#pragma once
// The talk key on a drawing of the keyboard's bottom row: the key highlighted and pulsing,
// a hand bobbing above it, and the caption naming the key and where it sits. Nothing moves
// when the desktop asks for less motion. Main thread only.
#include "ui/setup/KeyboardHintPresentation.h"
#include "ui/setup/SwingingPicture.h"

#include <QWidget>


namespace sayloft {

// The drawing alone (pointer row over the cap row).
class KeyboardHintPicture : public SwingingPicture {
public:
    KeyboardHintPicture(KeyboardHintPresentation hint, bool animate, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // 0 at rest, 1 at the swell; follows an ease-in-out wave of 0.85 s each way.
    double pulse() const { return swing(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeyboardHintPresentation hint_;
};

class KeyboardHintView : public QWidget {
public:
    KeyboardHintView(HotkeyChoice key, bool reduceMotion, QWidget* parent = nullptr);
    HotkeyChoice key() const { return key_; }

private:
    HotkeyChoice key_;
};

} // namespace sayloft
