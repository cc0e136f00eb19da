#pragma once
// The user's recent dictations: at most 50, none older than seven days, newest first,
// kept as JSON under "recentHistory".
// Main thread only.
#include "services/common/UnreadableValue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace sayloft {

class HistoryStore : public QObject {
    Q_OBJECT
public:
    struct Item {
        QUuid id;
        QString text;
        double date = 0; // seconds since 1970
        std::optional<double> speechSeconds;
        std::optional<double> processingSeconds;
        std::optional<QString> cleanup;
        std::optional<int64_t> spokenWordCount;

        bool operator==(const Item&) const = default;
    };

    struct SpeedSummary {
        int64_t wordsPerMinute = 0;
        double timesFasterThanTyping = 0;
        double averageProcessingSeconds = 0;
        int64_t dictationCount = 0;
        int64_t wordCount = 0;
    };

    static constexpr double maxAgeSeconds = 604800; // seven days
    static constexpr int cap = 50;

    // Loads from `defaults`, prunes, saves when it pruned.
    explicit HistoryStore(class SettingsFile& defaults);

    const std::vector<Item>& items() const { return items_; }
    // Assigning an equal list sends no notification.
    void setItems(std::vector<Item> items);
    void save();
    void clear();
    // Inserts a new item at the front, prunes by age and count, and saves.
    void add(Item item);

    static std::optional<SpeedSummary> speedSummary(const std::vector<Item>& items);

    static QByteArray encode(const std::vector<Item>& items);
    static std::optional<std::vector<Item>> decode(const QByteArray& data);

signals:
    void itemsChanged();

private:
    static std::vector<Item> pruned(std::vector<Item> items, double now);

    class SettingsFile& defaults_;
    std::vector<Item> items_;
    UnreadableValue unreadable_;
};

} // namespace sayloft
