#pragma once
// The system-tray entry: an icon whose symbol and spoken label follow the dictation status and
// the update driver (an amber halo and dot while a downloaded update is ready, one expanding
// ring when it has just become ready), a left click that opens the tray window, and a context
// menu with the status line and "Quit Sayloft". A StatusNotifierItem where the desktop has a
// watcher, the XEmbed tray otherwise. Main thread only.
#include "ui/common/DesktopHints.h"
#include "ui/common/SymbolIconCache.h"

#include <QObject>
#include <QRect>
#include <QTimer>

#include <optional>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace sayloft {

class AppSettings;
class DictationController;
class MicrophonePresence;
class UpdaterModel;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(DictationController& dictation, AppSettings& settings, UpdaterModel& updates, QObject* parent = nullptr);
    ~TrayIcon() override;

    // False when the desktop has no tray host (the application runs on without one).
    static bool isAvailable();

    // A left click; gets where the icon is on the screen (empty when the host does not say).
    std::function<void(const QRect& icon)> onActivate;

    // Shows a missing microphone between dictations, following `presence` (which outlives this).
    void followMicrophonePresence(MicrophonePresence& presence);

    QRect geometry() const;
    const QString& symbol() const { return symbol_; }
    QIcon icon() const;
    QString spokenLabel() const;
    // The ring drawn now (0 … TrayUpdateMark::ringFrames - 1), or none.
    std::optional<int> ringFrame() const { return ringFrame_; }
    // Leaves the tray (at quit).
    void hide();

private:
    void refresh();
    void showIcon();
    // A ready version appeared or changed: the ring runs once, unless the desktop asks for less motion.
    void updateAttentionRing(const std::optional<QString>& readyVersion);

    DictationController& dictation_;
    AppSettings& settings_;
    UpdaterModel& updates_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QAction* statusAction_ = nullptr;
    MicrophonePresence* microphones_ = nullptr;
    QString symbol_;
    SymbolIconCache icons_;
    QString shownKey_; // what the icon shows now: symbol, colours, update marks
    std::optional<QString> readyVersion_;
    std::optional<int> ringFrame_;
    QTimer ringTimer_;
    DesktopHints desktop_;
};

} // namespace sayloft
