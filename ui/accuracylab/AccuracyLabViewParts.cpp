/*
 * Supplies the fonts, colors, labels, boxes and buttons of the Accuracy Lab and assembles them
 * into the result panel, the navigation row and the summary. A score is first turned into a band,
 * and the band then picks both symbol and color, so the two agree wherever a score is shown. The
 * widget builders return widgets without a parent; the caller must place them in a layout, whose
 * widget then owns them. No state is kept here: model values and palette colors are read at build
 * time, so a change shows when the section is built again. Clicks go straight to model operations.
 */
#include "ui/accuracylab/AccuracyLabViewParts.h"

#include "services/accuracy/AccuracyPhrase.h"
#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabSymbol.h"
#include "ui/common/NamedColors.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace sayloft::AccuracyLabParts {
namespace {

// The system purple of the comparison's extra words.
constexpr NamedColor extraPurple{"systemPurple", {0.686, 0.322, 0.871}, {0.749, 0.353, 0.949}};

// A plain widget that paints a rounded, usually translucent background; its children are drawn on
// top of it. It has no parent at first and gets one when it is placed in a layout.
class TintedBox : public QWidget {
public:
    TintedBox(QColor fill, int radius) : fill_(std::move(fill)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor fill_;
    int radius_;
};

// Wraps text in a colored span for a rich-text label. The text is escaped first, so a "<" or "&"
// in a transcript shows as that character and cannot start a tag. The color is written as #rrggbb,
// which leaves out any alpha.
QString colored(const QString& text, const QColor& color)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), text.toHtmlEscaped());
}

QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Derives a style from the application font, so the sizes follow the desktop setting. With a
// 10-point base, title gives 17 points, title2 13.5 and subheadline 8.8.
QFont font(TextStyle style, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // pointSizeF() is -1 for a font whose size is set in pixels; 10 points then serve as the base,
    // since a scaled negative size would be invalid.
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    double scale = 1.0;
    switch (style) {
    case TextStyle::title: scale = 1.7; break;
    case TextStyle::title2: scale = 1.35; break;
    case TextStyle::title3: scale = 1.15; break;
    // Headline sets a lower limit for the weight, not a fixed one: Normal is raised to DemiBold,
    // while Bold stays Bold.
    case TextStyle::headline: scale = 1.0; weight = std::max(weight, QFont::DemiBold); break;
    case TextStyle::body: scale = 1.0; break;
    case TextStyle::callout: scale = 0.93; break;
    case TextStyle::subheadline: scale = 0.88; break;
    }
    f.setPointSizeF(base * scale);
    f.setWeight(weight);
    return f;
}

// The window text color at 60 percent opacity, so it suits light and dark palettes alike. The
// alpha matters just for text: roundedBox replaces it with its own opacity.
QColor secondaryColor()
{
    QColor color = QApplication::palette().color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QColor accentColor()
{
    return QApplication::palette().color(QPalette::Highlight);
}

// Makes a label that wraps by default; callers that need a single line in a row switch wrapping
// off afterwards. Without a color the label keeps following the inherited palette.
QLabel* label(const QString& text, TextStyle style, QFont::Weight weight, std::optional<QColor> color)
{
    auto* l = new QLabel(text);
    l->setFont(font(style, weight));
    l->setWordWrap(true);
    // QLabel would otherwise guess the format and could read a phrase or an error message that
    // contains tags as rich text.
    l->setTextFormat(Qt::PlainText);
    if (color) {
        // Changes a copy of the palette and sets it back. setColor without a color group covers
        // the active, inactive and disabled groups, so the text keeps this color even while its
        // section is disabled.
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, *color);
        l->setPalette(palette);
    }
    return l;
}

// Gives the color shared by the symbol, the percentage and the panel tint of a score. A value
// outside the three bands falls through to the needsWork color.
QColor bandColor(AccuracyScoring::Band band)
{
    switch (band) {
    case AccuracyScoring::Band::strong: return NamedColors::scoreStrong.resolve();
    case AccuracyScoring::Band::worthReviewing: return NamedColors::scoreWorthReviewing.resolve();
    case AccuracyScoring::Band::needsWork: return NamedColors::scoreNeedsWork.resolve();
    }
    return NamedColors::scoreNeedsWork.resolve();
}

// Each band has its own shape, so the rating can be told without relying on color. An unknown
// value gives an empty name.
QString bandSymbol(AccuracyScoring::Band band)
{
    switch (band) {
    case AccuracyScoring::Band::strong: return QStringLiteral("checkmark.circle.fill");
    case AccuracyScoring::Band::worthReviewing: return QStringLiteral("exclamationmark.circle.fill");
    case AccuracyScoring::Band::needsWork: return QStringLiteral("arrow.trianglehead.counterclockwise");
    }
    return {};
}

// Words the band for the user. The lowest one is put as advice, "Try again", rather than as a
// verdict.
QString bandLabel(AccuracyScoring::Band band)
{
    switch (band) {
    case AccuracyScoring::Band::strong: return QStringLiteral("Strong");
    case AccuracyScoring::Band::worthReviewing: return QStringLiteral("Worth reviewing");
    case AccuracyScoring::Band::needsWork: return QStringLiteral("Try again");
    }
    return {};
}

// Puts a symbol before a text in the same color. The symbol's size is the line height of the
// text's font, so both grow together with the style. The label gets all the stretch and can wrap
// within the remaining width; its object name is the same in each such row, so look it up from the
// row, not from the window.
QWidget* symbolLabel(const QString& symbol, const QString& text, TextStyle style, QFont::Weight weight, QColor color)
{
    auto* box = new QWidget;
    auto* layout = row(box, 6);
    const QFont f = font(style, weight);
    layout->addWidget(new AccuracyLabSymbol(symbol, QFontMetrics(f).height(), color));
    QLabel* l = label(text, style, weight, color);
    l->setObjectName(QStringLiteral("text"));
    layout->addWidget(l, 1);
    return box;
}

// The title line shared by the introduction, the running test and the summary. The trailing
// stretch keeps symbol and title together at the left when the row is wider than they are.
QWidget* header()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("header"));
    auto* layout = row(box, 10);
    layout->addWidget(new AccuracyLabSymbol(QStringLiteral("checkmark.seal.fill"), QFontMetrics(font(TextStyle::title2)).height(), accentColor()));
    QLabel* title = label(QStringLiteral("Accuracy Lab"), TextStyle::title2, QFont::Bold);
    title->setWordWrap(false);
    layout->addWidget(title);
    layout->addStretch();
    return box;
}

// Wraps content in a tinted box and returns the box, which becomes the parent of content. Callers
// name and place the returned widget, not the one they passed in.
QWidget* roundedBox(QWidget* content, QColor tint, double opacity, int radius, int padding)
{
    // Replaces the alpha of the tint instead of multiplying it: secondaryColor() arrives with 0.6,
    // and an opacity of 0.09 leaves exactly 0.09.
    tint.setAlphaF(static_cast<float>(opacity));
    auto* box = new TintedBox(tint, radius);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    return box;
}

// Makes a button in one of two looks: prominent is filled, with white text and a white symbol; the
// other keeps the desktop style. The tint has an effect on prominent buttons alone, where it
// replaces the accent color. The object name identifies the button and is not shown.
QPushButton* button(const QString& objectName, const QString& text, const QString& symbol, bool prominent, std::optional<QColor> tint)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(32);
    QColor symbolColor = QApplication::palette().color(QPalette::ButtonText);
    if (prominent) {
        const QColor fill = tint.value_or(accentColor());
        // The style sheet takes opaque #rrggbb colors. The pressed state uses darker(120), which
        // divides the brightness by 1.2, because a button styled this way no longer gets the
        // desktop's own pressed look.
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 6px; padding: 4px 14px; }"
                                        "QPushButton:pressed { background-color: %2; }")
                             .arg(fill.name(), fill.darker(120).name()));
        symbolColor = Qt::white;
        QFont f = b->font();
        f.setWeight(QFont::DemiBold);
        b->setFont(f);
    }
    // Callers pass an empty symbol for a button with text alone.
    if (!symbol.isEmpty()) {
        // On a filled button a filled disc would be white on white: its glyph alone shows.
        QString shown = symbol;
        // For example "mic.circle.fill" becomes "mic.fill" and "stop.circle.fill" becomes
        // "stop.fill", while "play.fill" has no disc and stays as it is. The filled seal switches
        // to its outline for the same reason.
        if (prominent && shown.endsWith(QLatin1String(".circle.fill")))
            shown.replace(QLatin1String(".circle.fill"), QLatin1String(".fill"));
        else if (prominent && shown == QLatin1String("checkmark.seal.fill"))
            shown = QStringLiteral("checkmark.seal");
        b->setIcon(AccuracyLabSymbol::icon(shown, symbolColor));
    }
    return b;
}

// Joins the runs of the comparison into one HTML string, one colored span per run. Nothing is put
// between the spans, so any spacing must already be in the text of the runs. The colors must match
// those of the legend in resultPanel.
QString comparisonHtml(const WER::Result& result)
{
    QString html;
    for (const AccuracyScoring::ComparisonRun& run : AccuracyScoring::comparisonRuns(result)) {
        QColor color;
        switch (run.op) {
        case WER::Op::hit: color = NamedColors::scoreStrong.resolve(); break;
        case WER::Op::substitution: color = NamedColors::scoreWorthReviewing.resolve(); break;
        case WER::Op::deletion: color = NamedColors::scoreNeedsWork.resolve(); break;
        case WER::Op::insertion: color = extraPurple.resolve(); break;
        }
        html += colored(run.text, color);
    }
    return html;
}

// Shows the score of one phrase. Percentage, band and counts come from stored; the word comparison
// needs lastResult, which can be absent while a stored score exists. The caller must pass two
// results of the same phrase, as nothing here compares them.
QWidget* resultPanel(const AccuracyStoredResult& stored, const std::optional<WER::Result>& lastResult)
{
    using namespace AccuracyScoring;
    const Band band = bandOf(accuracyOf(stored));
    const QColor color = bandColor(band);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* scoreRow = new QWidget;
    auto* scoreLayout = row(scoreRow, 12);
    scoreLayout->addWidget(new AccuracyLabSymbol(bandSymbol(band), QFontMetrics(font(TextStyle::title2)).height(), color));
    QLabel* percent = label(QString::number(percentOf(stored)) + QLatin1Char('%'), TextStyle::title, QFont::Bold, color);
    QFont big = percent->font();
    // Enlarges the title size once more: with a 10-point application font, 17 points become 21.25.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    percent->setFont(big);
    percent->setWordWrap(false);
    percent->setObjectName(QStringLiteral("scorePercent"));
    scoreLayout->addWidget(percent);
    QLabel* bandText = label(bandLabel(band), TextStyle::headline);
    bandText->setWordWrap(false);
    bandText->setObjectName(QStringLiteral("bandLabel"));
    scoreLayout->addWidget(bandText);
    scoreLayout->addStretch();
    // The everyday words stand for the alignment counts: misheard for substitutions, missed for
    // deletions and extra for insertions. The legend below uses the same words.
    QLabel* counts = label(QString::number(stored.hits) + QStringLiteral(" correct \u00b7 ") + QString::number(stored.substitutions)
            + QStringLiteral(" misheard \u00b7 ") + QString::number(stored.deletions) + QStringLiteral(" missed \u00b7 ")
            + QString::number(stored.insertions) + QStringLiteral(" extra"),
        TextStyle::subheadline, QFont::Normal, secondaryColor());
    counts->setWordWrap(false);
    counts->setObjectName(QStringLiteral("countsLine"));
    scoreLayout->addWidget(counts);
    column->addWidget(scoreRow);

    if (lastResult) {
        auto* comparison = new QLabel(comparisonHtml(*lastResult));
        comparison->setObjectName(QStringLiteral("comparison"));
        // Needed for the colored spans; it is acceptable here because colored() has escaped the
        // words themselves.
        comparison->setTextFormat(Qt::RichText);
        comparison->setWordWrap(true);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed-width font comes with its own size, so the body size is set to match
        // the surrounding text.
        mono.setPointSizeF(font(TextStyle::body).pointSizeF());
        comparison->setFont(mono);
        column->addWidget(comparison);

        auto* legend = new QWidget;
        legend->setObjectName(QStringLiteral("legend"));
        auto* legendLayout = row(legend, 16);
        // Entries and colors are parallel arrays: position k in both describes the same kind of
        // word, in the order hit, substitution, deletion, insertion. A new kind needs an entry in
        // each, a higher loop limit and a case in comparisonHtml.
        const std::pair<const char*, const char*> entries[] = {{"Correct", "checkmark.circle.fill"},
            {"Misheard", "arrow.triangle.swap"}, {"Missed", "minus.circle.fill"}, {"Extra", "plus.circle.fill"}};
        const QColor colors[] = {NamedColors::scoreStrong.resolve(), NamedColors::scoreWorthReviewing.resolve(),
            NamedColors::scoreNeedsWork.resolve(), extraPurple.resolve()};
        for (int k = 0; k < 4; ++k)
            legendLayout->addWidget(symbolLabel(QString::fromLatin1(entries[k].second), QString::fromLatin1(entries[k].first),
                TextStyle::subheadline, QFont::Medium, colors[k]));
        legendLayout->addStretch();
        column->addWidget(legend);
    } else {
        QLabel* note = label(QStringLiteral("Record this phrase again to show its word-by-word comparison. The prior transcript was not saved."),
            TextStyle::body, QFont::Normal, secondaryColor());
        note->setObjectName(QStringLiteral("recordAgainNote"));
        column->addWidget(note);
    }
    // The band color tints the whole panel at a tenth of full opacity, so the rating shows in the
    // background too.
    QWidget* panel = roundedBox(content, color, 0.1, 14, 16);
    panel->setObjectName(QStringLiteral("resultPanel"));
    return panel;
}

// Builds the buttons that move between phrases, with a line on how many are scored. The right-hand
// side has three forms, tested in this order: the end of the core test, the end of a complete
// session, and otherwise a plain Next.
QWidget* navigationSection(AccuracyLabModel& model)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* buttons = new QWidget;
    auto* layout = row(buttons, 10);
    // Previous and Next work just in the idle state, so neither can leave a phrase while it is
    // being recorded or scored.
    const bool idle = model.state() == AccuracyLabModel::State::idle;
    QPushButton* previous = button(QStringLiteral("previous"), QStringLiteral("Previous"), QStringLiteral("chevron.left"), false);
    previous->setEnabled(model.index() != 0 && idle);
    // The lambda holds a reference to the model, and the model is also the context object, so Qt
    // drops the connection if the model is destroyed.
    QObject::connect(previous, &QPushButton::clicked, &model, [&model] { model.previous(); });
    layout->addWidget(previous);
    layout->addStretch();

    const auto& session = model.session();
    // The cast comes before the subtraction: an empty list gives -1, which matches no valid index,
    // where an unsigned size would wrap around.
    const int last = static_cast<int>(model.phrases().size()) - 1;
    // Tested before the complete-session case, so a finished core test on its last core phrase
    // offers both the results and the challenges, even if no further phrase is in the list. With
    // 12 core phrases this is index 11.
    if (model.index() == AccuracyPhrase::coreCount() - 1 && session && session->isCoreComplete()) {
        QPushButton* core = button(QStringLiteral("seeCoreResults"), QStringLiteral("See Core Results"), {}, false);
        core->setFlat(true);
        QObject::connect(core, &QPushButton::clicked, &model, [&model] { model.finish(); });
        layout->addWidget(core);
        QPushButton* challenges = button(QStringLiteral("tryChallenges"), QStringLiteral("Try 6 Challenges"), QStringLiteral("sparkles"), true);
        // Going on to the challenges is the same model operation as Next; there is no separate
        // call for it.
        QObject::connect(challenges, &QPushButton::clicked, &model, [&model] { model.next(); });
        layout->addWidget(challenges);
    } else if (session && session->isComplete() && model.index() == last) {
        // Reached on the last phrase once the session is complete; with 18 phrases that is index
        // 17. On an earlier phrase of a complete session the plain Next below appears instead.
        QPushButton* results = button(QStringLiteral("seeResults"), QStringLiteral("See Results"), QStringLiteral("chart.bar.fill"), true);
        QObject::connect(results, &QPushButton::clicked, &model, [&model] { model.finish(); });
        layout->addWidget(results);
    } else {
        QPushButton* next = button(QStringLiteral("next"), QStringLiteral("Next"), QStringLiteral("chevron.right"), false);
        next->setLayoutDirection(Qt::RightToLeft); // the chevron after the text
        // A phrase must have a stored result before the user can move on, so Next cannot skip an
        // unscored one.
        next->setEnabled(model.currentStoredResult().has_value() && idle);
        QObject::connect(next, &QPushButton::clicked, &model, [&model] { model.next(); });
        layout->addWidget(next);
    }
    column->addWidget(buttons);

    // Without a session the count is 0. The plural ending is left out for exactly 1: "0 phrases",
    // "1 phrase", "2 phrases".
    const int scored = session ? static_cast<int>(session->results.size()) : 0;
    QLabel* line = label(QString::number(scored) + QStringLiteral(" phrase") + (scored == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral(" scored. Recording again replaces that phrase's score."),
        TextStyle::body, QFont::Normal, secondaryColor());
    line->setObjectName(QStringLiteral("scoredLine"));
    column->addWidget(line);
    return section;
}

// Builds the results page from top to bottom: overall score, one card per scored category, the
// microphone and room pickers, the sharing box and the closing buttons. The stretch before the
// closing row keeps that row at the bottom.
QWidget* summarySection(AccuracyLabModel& model)
{
    using namespace AccuracyScoring;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("summarySection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(header());

    // The accuracy is a fraction: 0.934 is shown as 93%. The band is chosen from the unrounded
    // value, so a score just under a limit can round up to it and still get the lower band.
    const double overall = model.overallAccuracy();
    const Band overallBand = bandOf(overall);
    auto* overallRow = new QWidget;
    auto* overallLayout = row(overallRow, 18);
    overallLayout->addWidget(new AccuracyLabSymbol(bandSymbol(overallBand), 48, bandColor(overallBand)));
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    QLabel* percent = label(QString::number(std::lround(overall * 100.0)) + QStringLiteral("% overall accuracy"), TextStyle::title, QFont::Bold);
    percent->setObjectName(QStringLiteral("overallPercent"));
    textColumn->addWidget(percent);
    const auto& session = model.session();
    QLabel* completion = label(QString::number(session ? session->results.size() : 0) + QStringLiteral(" of ")
            + QString::number(model.phrases().size()) + QStringLiteral(" phrases completed"),
        TextStyle::title3, QFont::Normal, secondaryColor());
    completion->setObjectName(QStringLiteral("completionLine"));
    textColumn->addWidget(completion);
    overallLayout->addWidget(texts, 1);
    column->addWidget(overallRow);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("categoryGrid"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(10);
    int cell = 0;
    for (const QString& category : AccuracyPhrase::categories()) {
        const auto accuracy = model.categoryBreakdown(category);
        // A category without an accuracy gets no card, rather than one that shows 0%.
        if (!accuracy)
            continue;
        const Band band = bandOf(*accuracy);
        auto* card = new QWidget;
        auto* cardLayout = row(card, 8);
        cardLayout->addWidget(new AccuracyLabSymbol(bandSymbol(band), QFontMetrics(font(TextStyle::body)).height(), bandColor(band)));
        QLabel* name = label(category, TextStyle::body, QFont::Medium);
        name->setWordWrap(false);
        cardLayout->addWidget(name);
        cardLayout->addStretch();
        QLabel* value = label(percentString(*accuracy), TextStyle::body, QFont::Bold);
        value->setWordWrap(false);
        value->setObjectName(QStringLiteral("categoryPercent"));
        cardLayout->addWidget(value);
        QWidget* box = roundedBox(card, secondaryColor(), 0.07, 10, 12);
        box->setObjectName(QStringLiteral("categoryCard:") + category);
        box->setMinimumWidth(170);
        // cell counts the cards shown, not the categories tried, so skipped ones leave no gap.
        // Three cards fill a row: the fifth has cell 4 and goes to row 1, column 1, counted from
        // 0.
        gridLayout->addWidget(box, cell / 3, cell % 3);
        ++cell;
    }
    column->addWidget(grid);

    auto* pickers = new QWidget;
    auto* pickerLayout = row(pickers, 16);
    pickerLayout->addWidget(label(QStringLiteral("Microphone"), TextStyle::body));
    auto* microphone = new QComboBox;
    microphone->setObjectName(QStringLiteral("microphonePicker"));
    for (AccuracyMicrophoneClass value : allMicrophoneClasses)
        microphone->addItem(displayText(value), static_cast<int>(value));
    // Uses the enum value as a row number. This holds as long as allMicrophoneClasses lists the
    // values in enum order, starting at 0; keep the two in step. Without a session the picker
    // shows preferNot.
    microphone->setCurrentIndex(static_cast<int>(session ? session->microphoneClass : AccuracyMicrophoneClass::preferNot));
    // activated fires when the user picks an entry, not on setCurrentIndex, so restoring the
    // stored choice does not write to the model and set off another rebuild. The row number is
    // turned back into a value through the same array that filled the list.
    QObject::connect(microphone, &QComboBox::activated, &model,
        [&model](int choice) { model.setMicrophoneClass(allMicrophoneClasses[choice]); });
    pickerLayout->addWidget(microphone);
    pickerLayout->addWidget(label(QStringLiteral("Room"), TextStyle::body));
    auto* room = new QComboBox;
    room->setObjectName(QStringLiteral("roomPicker"));
    for (AccuracyNoiseBand value : allNoiseBands)
        room->addItem(displayText(value), static_cast<int>(value));
    // The same rule as for the microphone: allNoiseBands must follow the enum order from 0,
    // because the stored value selects the row.
    room->setCurrentIndex(static_cast<int>(session ? session->noiseBand : AccuracyNoiseBand::preferNot));
    QObject::connect(room, &QComboBox::activated, &model, [&model](int choice) { model.setNoiseBand(allNoiseBands[choice]); });
    pickerLayout->addWidget(room);
    pickerLayout->addStretch();
    column->addWidget(pickers);

    auto* share = new QWidget;
    auto* shareColumn = new QVBoxLayout(share);
    shareColumn->setContentsMargins(0, 0, 0, 0);
    shareColumn->setSpacing(10);
    shareColumn->addWidget(label(QStringLiteral("Share these results"), TextStyle::headline));
    shareColumn->addWidget(label(QStringLiteral("Sharing is optional. You can preview exactly what is included before anything is sent."),
        TextStyle::body, QFont::Normal, secondaryColor()));
    QPushButton* email = button(QStringLiteral("emailResults"), QStringLiteral("Email Results"), QStringLiteral("envelope"), false);
    QObject::connect(email, &QPushButton::clicked, &model, [&model] { model.emailResults(); });
    auto* emailRow = new QWidget;
    auto* emailLayout = row(emailRow, 12);
    emailLayout->addWidget(email);
    emailLayout->addStretch();
    shareColumn->addWidget(emailRow);
    // The hand-off failed: say why, and offer the two ways that still work.
    if (const auto& message = model.shareMessage()) {
        QLabel* line = label(*message, TextStyle::body, QFont::Normal, secondaryColor());
        line->setObjectName(QStringLiteral("shareMessage"));
        // Lets the user select and copy the message, for instance to quote it elsewhere.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shareColumn->addWidget(line);
        auto* fallbackRow = new QWidget;
        auto* fallbackLayout = row(fallbackRow, 12);
        QPushButton* copy = button(QStringLiteral("copyResults"), QStringLiteral("Copy Results"), {}, false);
        QObject::connect(copy, &QPushButton::clicked, &model, [&model] { model.copyResults(); });
        fallbackLayout->addWidget(copy);
        QPushButton* save = button(QStringLiteral("saveResults"), QStringLiteral("Save Results\u2026"), {}, false);
        QObject::connect(save, &QPushButton::clicked, &model, [&model] { model.saveResults(); });
        fallbackLayout->addWidget(save);
        fallbackLayout->addStretch();
        shareColumn->addWidget(fallbackRow);
    }
    column->addWidget(roundedBox(share, secondaryColor(), 0.08, 14, 16));

    column->addStretch();
    auto* finalRow = new QWidget;
    auto* finalLayout = row(finalRow, 6);
    QPushButton* review = button(QStringLiteral("reviewPhrases"), QStringLiteral("Review Phrases"), {}, false);
    review->setFlat(true);
    // Like the other buttons here, this one leads to its own removal once the model changes. That
    // works because the view queues the rebuild and the button outlives its click handler.
    QObject::connect(review, &QPushButton::clicked, &model, [&model] { model.reviewPhrases(); });
    finalLayout->addWidget(review);
    finalLayout->addStretch();
    QPushButton* over = button(QStringLiteral("startOver"), QStringLiteral("Start Over"), {}, false);
    over->setFlat(true);
    QObject::connect(over, &QPushButton::clicked, &model, [&model] { model.startOver(); });
    finalLayout->addWidget(over);
    column->addWidget(finalRow);
    return section;
}

} // namespace sayloft::AccuracyLabParts
