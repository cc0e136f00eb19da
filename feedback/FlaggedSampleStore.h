#pragma once
// The dictations the user flagged as wrong ("This was wrong…"): at most 40, none older than
// 14 calendar days, newest first, kept only on this computer as JSON under
// "flaggedAccuracySamples". Nothing here sends them anywhere.
// Main thread only; every change rewrites the settings key synchronously.
#include "services/words/HistoryStore.h"
#include "services/common/UnreadableValue.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace sayloft {

class SettingsFile;

class FlaggedSampleStore : public QObject {
    Q_OBJECT
public:
    // Stored by name; new cases go at the end.
    enum class Status { localOnly, discarded, readyToSend };

    struct Sample {
        QUuid id;
        double createdAt = 0; // seconds since 1970
        QString originalText;
        QString redactedText;
        QString note;
        Status status = Status::localOnly;
        std::optional<QUuid> historyID;
        std::optional<QString> intendedText;
        std::optional<QString> destinationApp;
        std::optional<QString> cleanup;

        bool operator==(const Sample&) const = default;
    };

    static constexpr int cap = 40;
    static constexpr int maxAgeDays = 14;

    // Loads, prunes, and saves when pruning removed anything.
    explicit FlaggedSampleStore(SettingsFile& defaults);

    const std::vector<Sample>& items() const { return items_; }
    const Sample* sample(const QUuid& id) const;

    QUuid flag(const HistoryStore::Item& item);
    void discard(const QUuid& id);
    void update(const QUuid& id, const QString& redactedText, const QString& note,
        const std::optional<QString>& intendedText, const std::optional<QString>& destinationApp);
    void save();

    // Keeps, in order, the samples created at or after `days` calendar days (local time)
    // before `now` that are not discarded, then the first `limit` of them.
    static std::vector<Sample> prune(std::vector<Sample> samples, double now, int days, int limit);

    static QByteArray encode(const std::vector<Sample>& samples);
    static std::optional<std::vector<Sample>> decode(const QByteArray& data);

signals:
    void itemsChanged();

private:
    void setItems(std::vector<Sample> items);

    SettingsFile& defaults_;
    std::vector<Sample> items_;
    UnreadableValue unreadable_;
};

} // namespace sayloft
