#pragma once
// The user-defaults store: one JSON object in $XDG_CONFIG_HOME/sayloft/defaults.json.
// Every set re-reads the file, changes only its key and writes atomically under a lock,
// so two processes never drop each other's keys. Values keep their type: bool, integer,
// double, string, array, and data (stored JSON documents), which is kept apart from strings.
#include <QJsonArray>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace sayloft {

class UserDefaults {
public:
    // The standard domain of this process (the file under XDG_CONFIG_HOME, read when first used).
    static UserDefaults& standard();
    explicit UserDefaults(QString filePath);

    bool contains(const QString& key) const;
    // Each getter gives nothing when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<int64_t> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const; // integers read as doubles too
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QJsonArray> arrayValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, int64_t value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setArray(const QString& key, const QJsonArray& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    QString filePath() const { return path_; }

private:
    QString path_;
};

} // namespace sayloft
