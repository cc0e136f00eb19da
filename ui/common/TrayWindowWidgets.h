#pragma once
// Small widgets of the tray window: a segmented picker, a dictation row that copies when
// clicked, a tappable word, the "Finish quick setup" row and a rounded panel. Their colours
// come from the palette at each paint. Main thread only.
#include "services/words/HistoryStore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <vector>

namespace sayloft {

// Cuts `text` into the lines it takes at `width` (line breaks kept, long words broken). With
// `maxLines` > 0, a preview: the text's lines joined with spaces, at most `maxLines` lines, the
// last one ending in "…" where the rest does not fit.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

// One segment of a picker: a checkable button drawn with the accent fill when chosen.
class SegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QString& accessibleName, const QStringList& options, QWidget* parent = nullptr);
    // -1 selects nothing (a value no segment stands for).
    void setSelected(int index);
    int selected() const;
    QAbstractButton* segment(int index) const;

signals:
    void picked(int index);

private:
    QButtonGroup group_;
};

// One recent dictation: its text on a rounded fill; a click copies it; the context menu offers
// "Copy" and, when the hook exists, "This was wrong…".
class DictationRow : public QAbstractButton {
    Q_OBJECT
public:
    // A long older dictation shows this many lines.
    static constexpr int olderRowLines = 2;

    DictationRow(HistoryStore::Item item, bool isLatest, bool offerFlagWrong, QWidget* parent = nullptr);
    const HistoryStore::Item& item() const { return item_; }
    bool isLatest() const { return isLatest_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void copyRequested(const HistoryStore::Item& item);
    void flagWrongRequested(const HistoryStore::Item& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStringList lines(int width) const;

    HistoryStore::Item item_;
    bool isLatest_;
    bool offerFlagWrong_;
};

// A word of a recent dictation in My Words: a small rounded button.
class TokenButton : public QAbstractButton {
public:
    TokenButton(const QString& display, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Finish quick setup": a full-width row on a light accent fill.
class SetupRowButton : public QAbstractButton {
public:
    explicit SetupRowButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label whose text colour is derived from the application's palette (secondary, accent, …)
// and follows it when the desktop switches between light and dark.
class ToneLabel : public QLabel {
public:
    ToneLabel(const QString& text, std::function<QColor(const QPalette&)> tone, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();
    std::function<QColor(const QPalette&)> tone_;
    bool applying_ = false;
};

// A panel with a rounded fill of a colour taken from the palette at each paint.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(std::function<QColor(const QPalette&)> fill, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor(const QPalette&)> fill_;
    double radius_;
};

} // namespace sayloft
