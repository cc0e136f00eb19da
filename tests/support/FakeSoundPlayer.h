#pragma once
// A SoundPlayer that records what it was asked to play and stop; `refuse` makes the next
// plays fail as a sound server would. Main thread only.
#include "platform/SoundPlayer.h"

#include <QStringList>

namespace sayloft::testing {

class FakeSoundPlayer final : public SoundPlayer {
public:
    QCoro::Task<bool> play(const QString& wavPath) override
    {
        played << wavPath;
        playing = !refuse;
        return answer(!refuse);
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }

    static QCoro::Task<bool> answer(bool value) { co_return value; }

    QStringList played;
    int stops = 0;
    bool playing = false;
    bool refuse = false;
};

} // namespace sayloft::testing
