#pragma once
// The system-tray entry: an icon that follows the dictation status and a small menu.
// Main thread only.
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace sayloft {

class DictationController;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(DictationController& dictation, QObject* parent = nullptr);
    ~TrayIcon() override;

    // False when the desktop has no tray host (the application runs on without one).
    static bool isAvailable();

private:
    void refresh();

    DictationController& dictation_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QAction* statusAction_ = nullptr;
};

} // namespace sayloft
