#pragma once
// The system-tray entry: an icon whose symbol and spoken label follow the dictation status, a
// left click that opens the tray window, and a context menu with the status line and "Quit
// Sayloft". A StatusNotifierItem where the desktop has a watcher, the XEmbed tray otherwise.
// Main thread only.
#include "ui/SymbolIconCache.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace sayloft {

class AppSettings;
class DictationController;
class MicrophonePresence;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(DictationController& dictation, AppSettings& settings, QObject* parent = nullptr);
    ~TrayIcon() override;

    // False when the desktop has no tray host (the application runs on without one).
    static bool isAvailable();

    // A left click; gets where the icon is on the screen (empty when the host does not say).
    std::function<void(const QRect& icon)> onActivate;

    // Shows a missing microphone between dictations, following `presence` (which outlives this).
    void followMicrophonePresence(MicrophonePresence& presence);

    QRect geometry() const;
    const QString& symbol() const { return symbol_; }
    QString spokenLabel() const;

private:
    void refresh();

    DictationController& dictation_;
    AppSettings& settings_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QAction* statusAction_ = nullptr;
    MicrophonePresence* microphones_ = nullptr;
    QString symbol_;
    SymbolIconCache icons_;
};

} // namespace sayloft
