#pragma once
// Telling the user once that an unreadable settings file was set aside at launch: whether the
// file is unreadable now (checked before the settings are loaded, which moves it aside) and
// the notification's texts. Pure apart from reading the file; any thread.
#include <QString>

#include <optional>

namespace sayloft::SettingsResetNotice {

inline const QString summary = QStringLiteral("Sayloft settings were reset");

// The file exists and does not hold one JSON object (an empty file counts as readable).
bool isUnreadable(const QString& settingsPath);
// The text naming where the unreadable file was kept.
QString body(const QString& keptAt);
// Where the unreadable file was kept, when it was unreadable before loading and now lies aside.
std::optional<QString> keptAt(const QString& settingsPath, bool wasUnreadable);

} // namespace sayloft::SettingsResetNotice
