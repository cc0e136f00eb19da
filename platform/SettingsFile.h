#pragma once
// The user-defaults store: one JSON object in $XDG_CONFIG_HOME/sayloft/defaults.json.
// Every set re-reads the file, changes only its key and writes atomically under a lock,
// so two processes never drop each other's keys. Values keep their type: bool, integer,
// double, string, array, and data (stored JSON documents), which is kept apart from strings.
// Any thread (calls are serialised per file); every call may block briefly on the disk.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sayloft {

class SettingsFile {
public:
    // The standard domain: the file under the current XDG_CONFIG_HOME. One instance per
    // path for the life of the process, so a test that moves XDG_CONFIG_HOME gets its own.
    static SettingsFile& standard();
    explicit SettingsFile(QString filePath);

    bool contains(const QString& key) const;
    // Each getter gives nothing when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<int64_t> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const; // integers read as doubles too
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QJsonArray> arrayValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    // The stored value of any kind as compact JSON text (to keep a value we cannot read as it was).
    std::optional<QByteArray> jsonText(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, int64_t value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setArray(const QString& key, const QJsonArray& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    QString filePath() const { return path_; }
    // Every key stored at the moment, sorted.
    QStringList keys() const;

    // Written beside the file when a set finds it unreadable, before it is replaced.
    static QString unreadableSuffix() { return QStringLiteral(".unreadable"); }

    // The file no longer reads whole while this instance holds contents it read whole or wrote
    // (another program wrote over it): those contents are the values to keep. Reads give them
    // meanwhile, and a set, or this call, moves the unreadable file aside and writes them back
    // with its own change. A file unreadable before this instance ever read it whole is the
    // other case: only the values that still read carry on. Returns where the unreadable file
    // was kept when this call, or a set since the last call, wrote the held contents back.
    std::optional<QString> restoreIfUnreadable();

    // The members of a settings object whose text does not read as a whole, each read by
    // itself: a value that does not read (bad UTF-8, a broken number or escape, nesting too
    // deep) is left out, and a file cut short gives the members before the cut. Nothing when
    // the text is not a JSON object at all. Pure; any thread.
    static std::optional<QJsonObject> readableMembers(const QByteArray& bytes);

private:
    struct Cache;
    QJsonObject load() const;
    void update(const QString& key, const std::optional<QJsonValue>& value);
    // One read-modify-write under the lock; `change` says whether to write (given whether the
    // file read whole) and may run twice when held contents replace an unreadable file's.
    void rewrite(const std::string& what, const std::function<bool(QJsonObject&, bool unreadable)>& change);

    QString path_;
    std::shared_ptr<Cache> cache_;
};

} // namespace sayloft
