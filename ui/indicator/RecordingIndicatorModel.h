#pragma once
// The recording indicator's observable phase. Setting an equal phase stores it silently, so
// the frequent status updates of a dictation redraw the pill only when its phase changes.
// Main thread only.
#include "ui/indicator/RecordingIndicatorPhase.h"

#include <QObject>

namespace sayloft {

class HUDModel : public QObject {
    Q_OBJECT
public:
    explicit HUDModel(QObject* parent = nullptr) : QObject(parent) {}

    const HUDPhase& phase() const { return phase_; }
    void setPhase(HUDPhase phase);

signals:
    void phaseChanged();

private:
    HUDPhase phase_ = HUDPhase::of(HUDPhase::Kind::recording);
};

} // namespace sayloft
