#pragma once
// What this application puts on the clipboard: the typed pairs it serves, and a note each
// time another application asks for them (Qt calls retrieveData while it answers a
// SelectionRequest), which is how a paste learns that its target fetched the text.
#include "platform/Clipboard.h"

#include <QMimeData>
#include <QStringList>

#include <functional>

namespace sayloft {

class ServedClipboardData final : public QMimeData {
public:
    // `onRequest` runs on the main thread for every request of a format.
    ServedClipboardData(ClipboardItem pairs, std::function<void()> onRequest);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Every text type is also offered as Qt's "text/plain" (which Qt serves as UTF8_STRING,
    // STRING and TEXT); this is the UTF-8 text chosen for it, if any.
    std::optional<QByteArray> plainText() const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const ClipboardPair* find(const std::string& type) const;

    ClipboardItem pairs_;
    std::function<void()> onRequest_;
};

} // namespace sayloft
