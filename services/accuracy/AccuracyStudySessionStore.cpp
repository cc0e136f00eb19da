/*
 * Loads, saves and removes the self-test session as JSON bytes under one settings key, and reads
 * the two markers of an earlier submission. Only load sets an undecodable value aside, so it has
 * to run before save or remove, which act on the key without looking at what it holds.
 */
#include "services/accuracy/AccuracyStudySessionStore.h"

#include "platform/base/JsonDate.h"
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"
#include "services/common/UnreadableValue.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace sayloft {
namespace {

QString sessionKey()
{
    return QString::fromLatin1(settingKeys::accuracyStudySession.name);
}

} // namespace

std::optional<AccuracyStudySession> AccuracyStudySessionStore::load()
{
    const QString key = sessionKey();
    if (!defaults_.contains(key))
        return std::nullopt;
    if (const auto data = defaults_.dataValue(key)) {
        if (auto session = AccuracyStudySession::decode(*data))
            return session;
    }
    // Kept aside at once: the caller removes an unusable session right after loading.
    UnreadableValue unreadable;
    // A value that is not data at all is kept as its JSON text, and if there is none either, as
    // empty bytes. Noting it only fills the local object; the next call hands it the settings.
    unreadable.noteUndecodable(key, defaults_.dataValue(key).value_or(defaults_.jsonText(key).value_or(QByteArray())));
    unreadable.setAsideBeforeWrite(defaults_);
    return std::nullopt;
}

void AccuracyStudySessionStore::save(const AccuracyStudySession& session)
{
    defaults_.setData(sessionKey(), session.encoded());
}

void AccuracyStudySessionStore::remove()
{
    defaults_.remove(sessionKey());
}

namespace AccuracySubmissionClient {

std::optional<Receipt> lastReceipt(const SettingsFile& defaults)
{
    const auto data = defaults.dataValue(QString::fromLatin1(settingKeys::accuracyStudyLastReceipt.name));
    if (!data)
        return std::nullopt;
    // Bytes that do not parse give a null document, which is no object, so broken JSON also means
    // no receipt.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("submissionID"));
    const QJsonValue receivedAt = object.value(QLatin1String("receivedAt"));
    if (!id.isString() || !receivedAt.isDouble() || !std::isfinite(receivedAt.toDouble()))
        return std::nullopt;
    return Receipt{id.toString(), jsondate::fromStored(receivedAt.toDouble())};
}

bool hasPendingSubmission(const SettingsFile& defaults)
{
    // Only presence counts; the bytes are not parsed.
    return defaults.dataValue(QString::fromLatin1(settingKeys::accuracyStudyPendingSubmission.name)).has_value();
}

} // namespace AccuracySubmissionClient
} // namespace sayloft
