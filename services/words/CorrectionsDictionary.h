#pragma once
// My Words: the user's own replacements, kept under "correctionsDictionary", layered over
// the shared and developer vocabulary packs and compiled off the main thread.
#include "rules/common/CorrectionsCompiler.h"
#include "services/common/UnreadableValue.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

class SettingsFile;
class SerialQueue;

class CorrectionsDictionary : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QUuid id;
        QString wrong;
        QString right;
        bool operator==(const Entry&) const = default;
    };
    using CompiledCorrection = Corrections::CompiledCorrection;

    explicit CorrectionsDictionary(SettingsFile& defaults);
    ~CorrectionsDictionary() override;

    const std::vector<Entry>& entries() const { return entries_; }
    void setEntries(std::vector<Entry> entries); // an equal list sends no notification

    void add(const QString& wrong, const QString& right);
    void remove(const QUuid& id);
    void save();

    // The compiled list for the current entries and these packs: cached, or compiled now.
    std::vector<CompiledCorrection> compiledCorrections(bool includingSharedPack, bool includingDeveloperPack);
    // Compiles the same list in the background so a later call finds it ready.
    void prepare(bool includingSharedPack, bool includingDeveloperPack);

    // Applies a compiled list to a text (NFC first, as everything entering the rules).
    static QString apply(const std::vector<CompiledCorrection>& corrections, const QString& text);

    static QByteArray encode(const std::vector<Entry>& entries);
    static std::optional<std::vector<Entry>> decode(const QByteArray& data);

    // The packs, loaded once per process from the application's resources; a missing or
    // malformed pack is empty (and logged).
    static const std::vector<Corrections::Phrase>& sharedPack();
    static const std::vector<Corrections::Phrase>& developerPack();
    static std::vector<Corrections::Phrase> decodePack(const QByteArray& data);

signals:
    void entriesChanged();
    // Emitted on the main thread when a background preparation stored its result (tests wait on it).
    void prepared();

private:
    struct Key {
        std::vector<Entry> personal;
        bool shared = false;
        bool developer = false;
        bool operator==(const Key&) const = default;
    };
    static std::vector<CompiledCorrection> build(const Key& key);
    void storePrepared(std::vector<CompiledCorrection> result, const Key& key);

    SettingsFile& defaults_;
    std::vector<Entry> entries_;
    std::optional<std::pair<Key, std::vector<CompiledCorrection>>> compiledCache_;
    std::optional<Key> preparingKey_;
    std::unique_ptr<SerialQueue> compileQueue_;
    std::shared_ptr<bool> alive_;
    UnreadableValue unreadable_;
};

} // namespace sayloft
