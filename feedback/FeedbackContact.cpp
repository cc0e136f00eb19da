/*
 * Resolves both contact settings through one helper, which trims stored text and therefore treats
 * a value of nothing but spaces as missing, while a default is returned exactly as its key gives
 * it.
 */
#include "feedback/FeedbackContact.h"

#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"

namespace sayloft {

namespace {

QString stringSetting(const SettingsFile& defaults, const SettingKey& key)
{
    const auto stored = defaults.stringValue(QString::fromLatin1(key.name));
    if (stored && !stored->trimmed().isEmpty())
        return stored->trimmed();
    return QString::fromUtf8(key.defaultString());
}

} // namespace

FeedbackContact FeedbackContact::load(const SettingsFile& defaults)
{
    return { stringSetting(defaults, settingKeys::supportEmailAddress), stringSetting(defaults, settingKeys::supportFirstName) };
}

} // namespace sayloft
