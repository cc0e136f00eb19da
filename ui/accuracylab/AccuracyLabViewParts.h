#pragma once
// Building blocks of the Accuracy Lab window shared by its sections: text styles scaled from
// the desktop's font, the header row, labels with a symbol, rounded tinted boxes, the result
// panel with its score and word-by-word comparison, the navigation row and the summary.
// Main thread only; every function returns a new widget owned by the caller.
#include "services/accuracy/AccuracyStudySession.h"
#include "text/WordErrorRate.h"
#include "ui/accuracylab/AccuracyScoring.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace sayloft {

class AccuracyLabModel;

namespace AccuracyLabParts {

enum class TextStyle { title, title2, title3, headline, body, callout, subheadline };

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
QLabel* label(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal, std::optional<QColor> color = {});
QColor secondaryColor();
QColor accentColor();
QColor bandColor(AccuracyScoring::Band band);
QString bandSymbol(AccuracyScoring::Band band);
QString bandLabel(AccuracyScoring::Band band);

// A row of a symbol and a text.
QWidget* symbolLabel(const QString& symbol, const QString& text, TextStyle style, QFont::Weight weight, QColor color);
// "✓ Accuracy Lab".
QWidget* header();
// A box with a background of `tint` at `opacity` and rounded corners; lays out `content`.
QWidget* roundedBox(QWidget* content, QColor tint, double opacity, int radius, int padding);
QPushButton* button(const QString& objectName, const QString& text, const QString& symbol, bool prominent,
    std::optional<QColor> tint = {});

// The score, band and counts of a stored result, then the comparison and legend (with
// `lastResult`) or the note asking to record again.
QWidget* resultPanel(const AccuracyStoredResult& stored, const std::optional<WER::Result>& lastResult);
// The comparison as rich text: "✓the ~hat ✓sat +down " with each run in its colour.
QString comparisonHtml(const WER::Result& result);
QWidget* navigationSection(AccuracyLabModel& model);
QWidget* summarySection(AccuracyLabModel& model);

} // namespace AccuracyLabParts
} // namespace sayloft
