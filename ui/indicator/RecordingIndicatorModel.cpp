/*
 * Compares before it stores, so listeners of phaseChanged already read the new phase.
 */
#include "ui/indicator/RecordingIndicatorModel.h"

namespace sayloft {

void RecordingIndicatorModel::setPhase(RecordingIndicatorPhase phase)
{
    const bool changed = !(phase == phase_);
    phase_ = std::move(phase);
    if (changed)
        emit phaseChanged();
}

} // namespace sayloft
