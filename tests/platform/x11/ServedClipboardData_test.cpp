/*
 * Checks the clipboard data served to other applications: stored pairs of type and bytes are
 * listed in their order and handed out on request, with a callback told of each fetch. Text stored
 * under an X11 type also answers for Qt's "text/plain". The last test covers the reader's side,
 * where target names that carry no content are told from real data.
 */
#include "platform/x11/ServedClipboardData.h"
#include "platform/x11/X11ClipboardReader.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

// Qt asks for data the way it answers another application's SelectionRequest.
QByteArray requested(const QMimeData& data, const char* format)
{
    return data.data(QString::fromLatin1(format));
}

TEST(ServedClipboardData, OffersExactlyTheStoredTypesInOrder)
{
    // The callback may be null: the requests below are then answered without being noted.
    ServedClipboardData data({ { "UTF8_STRING", "text" }, { "image/png", "png" }, { "text/html", "<b>" } }, nullptr);
    EXPECT_EQ(data.formats(), (QStringList { "UTF8_STRING", "image/png", "text/html" }));
    EXPECT_EQ(requested(data, "image/png"), "png");
    EXPECT_EQ(requested(data, "text/html"), "<b>");
    EXPECT_FALSE(data.hasFormat("image/jpeg"));
}

TEST(ServedClipboardData, TextTypesAnswerForQtsPlainText)
{
    struct Case {
        ClipboardItem pairs;
        std::optional<QByteArray> plain;
    };
    // STRING is Latin-1, so its single byte e9 must come out as the UTF-8 pair c3 a9; the other
    // text types pass unchanged.
    const Case cases[] = {
        { { { "text/plain", "plain" }, { "UTF8_STRING", "utf8" } }, QByteArray("plain") },
        { { { "UTF8_STRING", "utf8" } }, QByteArray("utf8") },
        { { { "text/plain;charset=utf-8", "charset" } }, QByteArray("charset") },
        { { { "STRING", "caf\xe9" } }, QByteArray("caf\xc3\xa9") },
        { { { "image/png", "png" } }, std::nullopt },
    };
    for (const auto& c : cases) {
        ServedClipboardData data(c.pairs, nullptr);
        EXPECT_EQ(data.plainText(), c.plain);
        // "text/plain" is reported even when just UTF8_STRING is stored, and must be refused when
        // there is no text, as with the image alone.
        EXPECT_EQ(data.hasFormat("text/plain"), c.plain.has_value());
        if (c.plain) {
            EXPECT_EQ(requested(data, "text/plain"), *c.plain);
        }
    }
}

TEST(ServedClipboardData, EveryRequestIsNoted)
{
    int requests = 0;
    ServedClipboardData data({ { "text/plain", "hello" } }, [&] { ++requests; });
    EXPECT_TRUE(data.hasFormat("text/plain"));
    data.formats();
    EXPECT_EQ(requests, 0) << "listing the formats fetches nothing";
    // Asking twice for the same type counts twice: a repeat is not folded into the first.
    requested(data, "text/plain");
    requested(data, "text/plain");
    EXPECT_EQ(requests, 2);
}

TEST(X11ClipboardReader, MetaTargetsAreNeverData)
{
    for (const char* meta : { "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
             "INSERT_PROPERTY" })
        EXPECT_TRUE(X11ClipboardReader::isMetaTarget(meta)) << meta;
    // The comparison minds case, so lower-case "targets" is an ordinary type.
    for (const char* data : { "UTF8_STRING", "STRING", "TEXT", "text/plain", "image/png", "text/uri-list", "targets" })
        EXPECT_FALSE(X11ClipboardReader::isMetaTarget(data)) << data;
}

} // namespace
} // namespace sayloft
