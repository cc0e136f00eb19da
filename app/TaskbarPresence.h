#pragma once
// The application's activation policy on an X11 desktop, where every window has a taskbar
// entry of its own: under the accessory policy our ordinary windows (settings, Accuracy Lab,
// review) carry the skip-taskbar and skip-pager hints; under the regular policy, while a
// window registered in `WindowPresence` (the first-run setup) is open, they do not. A
// registered window never carries them. Installs the policy handler for its lifetime and
// follows every window as it is shown. Main thread only.
#include <QObject>

#include <memory>

class QWidget;

namespace sayloft {

class X11TaskbarEntry;

class TaskbarPresence : public QObject {
public:
    TaskbarPresence();
    ~TaskbarPresence() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWidget* window, bool mapped);

    std::unique_ptr<X11TaskbarEntry> x11_;
};

} // namespace sayloft
