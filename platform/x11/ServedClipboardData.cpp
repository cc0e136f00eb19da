/*
 * Serves a fixed list of typed pairs to Qt and reports requests for them. formats() lists the
 * stored types as they are, while hasFormat() and retrieveData() share one fallback: "text/plain"
 * that isn't stored is answered from another text type through plainText().
 */
#include "platform/x11/ServedClipboardData.h"

#include <QString>

namespace sayloft {

ServedClipboardData::ServedClipboardData(ClipboardItem pairs, std::function<void()> onRequest)
    : pairs_(std::move(pairs))
    , onRequest_(std::move(onRequest))
{
}

QStringList ServedClipboardData::formats() const
{
    QStringList list;
    for (const auto& pair : pairs_)
        list << QString::fromLatin1(pair.type.data(), static_cast<qsizetype>(pair.type.size()));
    return list;
}

bool ServedClipboardData::hasFormat(const QString& mimeType) const
{
    const std::string type = mimeType.toStdString();
    if (find(type) != nullptr)
        return true;
    return type == "text/plain" && plainText().has_value();
}

// The pointer leads into pairs_, which no method changes after construction, so it stays valid as
// long as this object.
const ClipboardPair* ServedClipboardData::find(const std::string& type) const
{
    for (const auto& pair : pairs_) {
        if (pair.type == type)
            return &pair;
    }
    return nullptr;
}

std::optional<QByteArray> ServedClipboardData::plainText() const
{
    // Order is preference: with both STRING and UTF8_STRING stored, the UTF8_STRING bytes win and
    // go out unchanged.
    for (const char* type : { "text/plain", "UTF8_STRING", "text/plain;charset=utf-8" }) {
        if (const auto* pair = find(type))
            return pair->data;
    }
    // Latin-1 text types, turned into the UTF-8 that Qt's "text/plain" stands for.
    for (const char* type : { "STRING", "TEXT" }) {
        // Byte 0xE9 (é in Latin-1) leaves as 0xC3 0xA9.
        if (const auto* pair = find(type))
            return QString::fromLatin1(pair->data).toUtf8();
    }
    return std::nullopt;
}

QVariant ServedClipboardData::retrieveData(const QString& mimeType, QMetaType) const
{
    // Runs before the lookup, so a request for a type that isn't held is reported too.
    if (onRequest_)
        onRequest_();
    const std::string type = mimeType.toStdString();
    if (const auto* pair = find(type))
        return pair->data;
    if (type == "text/plain") {
        if (auto text = plainText())
            return *text;
    }
    return {};
}

} // namespace sayloft
