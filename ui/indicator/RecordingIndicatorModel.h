#pragma once
// The recording indicator's observable phase. Setting an equal phase stores it silently, so
// the frequent status updates of a dictation redraw the pill only when its phase changes.
// Main thread only.
#include "ui/indicator/RecordingIndicatorPhase.h"

#include <QObject>

namespace sayloft {

class RecordingIndicatorModel : public QObject {
    Q_OBJECT
public:
    explicit RecordingIndicatorModel(QObject* parent = nullptr) : QObject(parent) {}

    const RecordingIndicatorPhase& phase() const { return phase_; }
    void setPhase(RecordingIndicatorPhase phase);

signals:
    void phaseChanged();

private:
    RecordingIndicatorPhase phase_ = RecordingIndicatorPhase::of(RecordingIndicatorPhase::Kind::recording);
};

} // namespace sayloft
