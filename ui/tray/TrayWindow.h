#pragma once
// The tray window: a frameless window next to the tray icon holding the menu content. It
// closes when it loses the focus (a click elsewhere) or on Escape and is opened again by the
// next click on the icon. Built once by the composition root and kept. Main thread only.
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace sayloft {

class TrayWindowContent;
class TrayWindowContentModel;
class CorrectionsDictionary;

class TrayWindow : public QWidget {
    Q_OBJECT
public:
    TrayWindow(TrayWindowContentModel& model, CorrectionsDictionary& dictionary);
    ~TrayWindow() override;

    TrayWindowContent& content() { return *content_; }

    // Opens next to `icon` (global coordinates; empty: the screen's top-right corner).
    void present(const QRect& icon);
    // A click on the tray icon: opens, or closes when the window is open. Every click counts
    // once: a click on the icon that took the focus away (and so closed the window) before its
    // activation arrived does not reopen it, and no other close holds the next click back.
    void toggle(const QRect& icon);

signals:
    // The window has drawn itself on the screen after being opened (benchmarks, tests).
    void painted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void settleLayouts();
    QPoint placement() const;
    void place();
    void keepPlaced();
    void dismiss();

    TrayWindowContentModel& model_;
    TrayWindowContent* content_ = nullptr;
    QRect anchor_;
    QElapsedTimer closedOnIconClick_; // started when a click on the icon took the focus away
    bool closing_ = false;
    bool awaitingPaint_ = false;
    static constexpr int maxCorrections = 4;
    int corrections_ = 0; // moves back into place since the window opened
};

} // namespace sayloft
