/*
 * Holds the bytes of a value that failed to decode and stores them under a sibling key just before
 * the original key is overwritten.
 */
#include "services/common/UnreadableValue.h"

#include "platform/base/Log.h"

namespace sayloft {

void UnreadableValue::noteUndecodable(const QString& key, QByteArray raw)
{
    key_ = key;
    // The log line below takes its size from raw_, because raw has been moved from.
    raw_ = std::move(raw);
    pending_ = true;
    applog::error("stored value unreadable key=" + key.toStdString() + " bytes=" + std::to_string(raw_.size()));
}

void UnreadableValue::setAsideBeforeWrite(SettingsFile& defaults)
{
    if (!pending_)
        return;
    // Cleared so that later writes stop at the check above and cannot replace the copy.
    pending_ = false;
    const QString asideKey = key_ + QStringLiteral(".unreadable");
    defaults.setData(asideKey, raw_);
    applog::info("stored value set aside key=" + asideKey.toStdString());
    raw_.clear();
}

} // namespace sayloft
