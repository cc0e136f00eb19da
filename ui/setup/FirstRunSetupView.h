#pragma once
// The content of the "Set up Sayloft" window: the step dots over the card of the current
// screen, rebuilt when the setup's state changes what is shown. Main thread only.
#include "ui/setup/FirstRunSetupModel.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace sayloft {

class FirstRunSetupView : public QWidget {
    Q_OBJECT
public:
    FirstRunSetupView(FirstRunSetupModel& model, bool reduceMotion, QWidget* parent = nullptr);

    FirstRunSetupModel& model() { return model_; }
    // Rebuilds the content when what it shows changed (also after the talk key changed).
    void refresh();

private:
    QString screenKey() const;
    QWidget* buildCard();
    static QLabel* desktopNote(const QString& note);
    QWidget* withNote(QWidget* card, const QString& note);

    FirstRunSetupModel& model_;
    bool reduceMotion_;
    QString shownKey_;
    QWidget* header_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace sayloft
