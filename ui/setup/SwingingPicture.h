#pragma once
// A picture that swings between rest and full on an ease-in-out wave while it is on screen.
// Hidden (the setup window closed or minimised) it wakes nobody and takes up its swing again
// when shown; with reduced motion it stays at rest. Main thread only.
#include <QWidget>

class QTimer;

namespace sayloft {

class SwingingPicture : public QWidget {
public:
    // `halfPeriod`: seconds from rest to full, and back.
    SwingingPicture(bool animate, double halfPeriod, QWidget* parent = nullptr);
    // 0 at rest, 1 at the top of the swing.
    double swing() const { return swing_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool animate_;
    double halfPeriod_;
    double swing_ = 0;
    double startedAt_ = 0;
    QTimer* timer_ = nullptr;
};

} // namespace sayloft
