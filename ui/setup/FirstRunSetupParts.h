#pragma once
// The building blocks of the first-run setup's cards: the card frame and its parts, the step
// dots, the guidance pictures and the two screens shown while the application relaunches.
// They hold no model: every action is a callback handed in. Main thread only.
#include "ui/setup/FirstRunSetupModel.h"
#include "ui/setup/SwingingPicture.h"

#include <QColor>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <span>

class QLabel;
class QVBoxLayout;

namespace sayloft::FirstRunSetupParts {

QColor accentColor(const QWidget* widget);
QColor greenColor();
QColor orangeColor();
QColor redColor();
QColor yellowColor();

// A wrapping label in a text style ("largeTitle", "title3", "headline", "callout").
QLabel* text(const QString& content, const char* style, QWidget* parent = nullptr);
QWidget* bulletList(std::span<const QString> lines, QWidget* parent = nullptr);
QLabel* hintLine(const QString& content, QWidget* parent = nullptr);
// One short orange line beside a warning triangle, centred.
QWidget* warningLine(const QString& content, QWidget* parent = nullptr);
QPushButton* bigButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
QPushButton* linkButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

// The card frame: symbol, title, body, actions; at most 400 wide.
QWidget* stepCard(const QString& symbol, const QColor& symbolColor, const QString& title, QWidget* body,
    QWidget* action, QWidget* parent = nullptr);
// A column of widgets, centred, `spacing` apart, at most `maxWidth` wide.
QWidget* column(std::initializer_list<QWidget*> children, int spacing, int maxWidth = 0, QWidget* parent = nullptr);

class ProgressDots : public QWidget {
public:
    ProgressDots(int total, int index, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int total() const { return total_; }
    int index() const { return index_; }
    // Whether dot `i` is lit (the current step and all before it).
    bool isLit(int i) const { return i <= index_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int total_;
    int index_;
};

// The pictured settings row with its switch, pulsing once shown (still with reduced motion).
class SettingsTargetGuide : public SwingingPicture {
public:
    SettingsTargetGuide(bool animate, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont headlineFont() const;
    double rowTop() const;
};

class NotInListHelp : public QWidget {
public:
    explicit NotInListHelp(std::function<void()> onRegisterAgain, QWidget* parent = nullptr);
    bool expanded() const { return expanded_; }
    void toggle();

private:
    void refresh();
    QPushButton* disclosure_;
    QWidget* details_;
    bool expanded_ = false;
};

class UpArrowPointer : public SwingingPicture {
public:
    UpArrowPointer(bool animate, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

QWidget* hudBeat(const QColor& color, const QString& label, QWidget* parent = nullptr);
QWidget* relaunchView(QWidget* parent = nullptr);
// The help shown when the relaunch could not happen: check the switch, open the settings, try again.
QWidget* manualRelaunchView(bool animate, std::function<void()> onOpenSettings, std::function<void()> onRetry,
    std::function<void()> onBack, QWidget* parent = nullptr);

} // namespace sayloft::FirstRunSetupParts
