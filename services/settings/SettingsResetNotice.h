#pragma once
// Telling the user once that an unreadable settings file was set aside at launch (or, while
// Sayloft runs, written back from what it held): whether the
// file is unreadable now (checked before the settings are loaded, which moves it aside), what
// the kept file held that the settings lost, and the notification's texts. Pure apart from
// reading the files; any thread.
#include <QString>

#include <optional>

namespace sayloft::SettingsResetNotice {

// The file exists and does not hold one JSON object that reads whole (an empty file counts
// as readable).
bool isUnreadable(const QString& settingsPath);
// Where the unreadable file was kept, when it was unreadable before loading and now lies aside.
std::optional<QString> keptAt(const QString& settingsPath, bool wasUnreadable);

// What the kept file held that did not carry on: the things a user would miss.
struct Lost {
    bool partial = false; // some values read and carried on; only these were reset
    bool talkKey = false;
    bool level = false;
    bool myWords = false;
    std::optional<int> myWordsCount; // when the kept file still tells
    bool recentDictations = false;

    bool any() const { return talkKey || level || myWords || recentDictations; }
};
Lost lostFrom(const QString& keptAt);

QString summary(const Lost& lost);
// Names what was lost and where the file that still holds it was kept.
QString body(const QString& keptAt, const Lost& lost);

// The file went unreadable while Sayloft ran and was written back from the values it held.
QString restoredSummary();
QString restoredBody(const QString& keptAt);

} // namespace sayloft::SettingsResetNotice
