#pragma once
// Stored lists that fail to decode are kept aside under "<key>.unreadable" before anything
// overwrites them, so a decoding fault never silently destroys the user's data.
// Used by its owner on the owner's thread.
#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QString>

namespace sayloft {

// Remembers the undecodable value of one key until the first write of that key.
class UnreadableValue {
public:
    UnreadableValue() = default;
    // Called after a failed decode: logs the failure and keeps the raw bytes.
    void noteUndecodable(const QString& key, QByteArray raw);
    // Called before every write of the key: moves the raw bytes aside once.
    void setAsideBeforeWrite(SettingsFile& defaults);

private:
    QString key_;
    QByteArray raw_;
    bool pending_ = false;
};

} // namespace sayloft
