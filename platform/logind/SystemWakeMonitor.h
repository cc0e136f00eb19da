#pragma once
// Tells when the machine wakes from sleep (logind's PrepareForSleep(false) on the
// system bus). Without a system bus it simply never fires. Main thread only.
#include "platform/SystemWake.h"

namespace sayloft {

class SystemWakeMonitor : public SystemWake {
    Q_OBJECT
public:
    // The monitor of this process, created on first use on the main thread.
    static SystemWakeMonitor& shared();

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    SystemWakeMonitor();
};

} // namespace sayloft
