#pragma once
// Tells when the machine has woken from sleep, so a capture that the sleep broke is rebuilt.
// The logind monitor is the real source; a test emits didWake itself. Lives on the main
// thread and emits there.
#include <QObject>

namespace sayloft {

class SystemWake : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void didWake();
};

} // namespace sayloft
