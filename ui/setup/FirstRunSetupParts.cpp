/*
 * Builds the widgets from which the setup's cards are put together. Most of the functions rest on
 * text(), which sets font and alignment, and on column(), which takes over its children, stacks
 * them and gives wrapping labels a definite width and height. stepCard(), relaunchView() and
 * manualRelaunchView() are compositions of these pieces, while the progress dots, the settings
 * guide and the arrow paint themselves, the last two moving with `swing()`. Text-related widths go
 * through TextScale; dots, gaps and symbols keep fixed sizes. Buttons hold the callbacks they are
 * given, so the widgets know nothing of the setup's state.
 */
#include "ui/setup/FirstRunSetupParts.h"

#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/common/SetupSymbol.h"
#include "ui/common/SystemColors.h"
#include "ui/common/TextScale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sayloft::FirstRunSetupParts {
namespace {

// The bullet lines' width at the standard text size: wide enough that a line wraps at most
// once in this desktop's fonts.
constexpr int bulletListWidth = 400;

// Factors apply to the widget's own font size: from a 10-point font "largeTitle" makes 20 and
// "title3" 12.5. A name not listed here, including a misspelt one, silently gets 1.0.
double fontScale(const char* style)
{
    const QString name = QString::fromLatin1(style);
    if (name == "largeTitle")
        return 2.0;
    if (name == "title3")
        return 1.25;
    if (name == "headline")
        return 1.05;
    if (name == "callout")
        return 0.95;
    return 1.0;
}

// A wrapping label laid out at a known width takes its full height (never cut off).
void fitWidth(QLabel* label, int width)
{
    label->setFixedWidth(width);
    // The height is worked out from the label's present font and text, so both must be set before
    // this call; a later change would leave the old minimum in place.
    label->setMinimumHeight(label->heightForWidth(width));
}

QColor secondaryText(const QWidget* widget)
{
    // Derived from the widget's own text colour at 60 % opacity, so it follows light and dark
    // palettes alike.
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

} // namespace

// Without a widget the application's palette answers, which lets callers ask for the colour before
// they have built anything.
QColor accentColor(const QWidget* widget) { return widget ? widget->palette().color(QPalette::Highlight) : QApplication::palette().color(QPalette::Highlight); }
QColor greenColor() { return SystemColors::green.resolve(); }
QColor orangeColor() { return SystemColors::orange.resolve(); }
QColor redColor() { return SystemColors::red.resolve(); }
QColor yellowColor() { return SystemColors::yellow.resolve(); }

QLabel* text(const QString& content, const char* style, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    // Plain text keeps characters such as < and & in the content literal; Qt would otherwise guess
    // whether a label holds rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * fontScale(style));
    if (QString::fromLatin1(style) == "largeTitle" || QString::fromLatin1(style) == "headline")
        font.setBold(true);
    label->setFont(font);
    // Centred by default; callers that need running text at the left, such as bulletList() and
    // hudBeat(), override this afterwards.
    label->setAlignment(Qt::AlignHCenter);
    label->setProperty("textStyle", QString::fromLatin1(style));
    return label;
}

QWidget* bulletList(std::span<const QString> lines, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("BulletList"));
    list->setMaximumWidth(TextScale::scaled(bulletListWidth));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const QString& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* bullet = new QWidget(list);
        bullet->setFixedSize(6, 6);
        const QColor accent = accentColor(list);
        // A radius of 3 on a 6 by 6 widget makes a circle. The colour is written into the style
        // sheet when the list is built, so a later palette change does not reach existing bullets.
        bullet->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(accent.name()));
        auto* bulletBox = new QVBoxLayout;
        // The top margin lowers the bullet to the first text line, and the stretch below keeps it
        // there when the line wraps.
        bulletBox->setContentsMargins(0, 9, 0, 0);
        bulletBox->addWidget(bullet);
        bulletBox->addStretch();
        row->addLayout(bulletBox);
        QLabel* label = text(line, "title3", list);
        label->setAlignment(Qt::AlignLeft);
        // What remains beside the bullet: at a scale of 1 that is 400 - 6 - 12 = 382. The 6 and
        // the 12 are subtracted after scaling because the bullet and the gap do not grow with the
        // text.
        fitWidth(label, TextScale::scaled(bulletListWidth) - 6 - 12);
        row->addWidget(label, 1);
        layout->addLayout(row);
    }
    return list;
}

QLabel* hintLine(const QString& content, QWidget* parent)
{
    QLabel* label = text(content, "callout", parent);
    QPalette palette = label->palette();
    // secondaryText() reads the label's palette before the new one is set, so the 60 % is applied
    // once.
    palette.setColor(QPalette::WindowText, secondaryText(label));
    label->setPalette(palette);
    return label;
}

QPushButton* bigButton(const QString& title, std::function<void()> action, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("BigButton"));
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor accent = accentColor(button);
    // The accent is fixed at this moment for both states; the disabled state uses a lighter shade
    // of it, so the button stays recognisable while it cannot be pressed.
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 16px;}"
                                         "QPushButton:disabled{background:%2;}")
                              .arg(accent.name(), accent.lighter(150).name()));
    // The button owns the callback through the connection, which ends when the button is
    // destroyed. Whatever the callback captured must live as long as the button; an empty callback
    // makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QPushButton* linkButton(const QString& title, std::function<void()> action, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.95);
    button->setFont(font);
    // Setting the border to none also takes away the native button frame, leaving only the
    // accent-coloured title.
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;}").arg(accentColor(button).name()));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QWidget* warningLine(const QString& content, QWidget* parent)
{
    auto* warning = new QWidget(parent);
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // The symbol and the label get their parent from the layout, which is already installed on
    // `warning`. The stretches on both sides keep the pair centred.
    row->addWidget(new SetupSymbol(QStringLiteral("exclamationmark.triangle.fill"), 16, orangeColor()));
    QLabel* label = text(content, "callout");
    label->setWordWrap(false); // one short line beside its symbol
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, orangeColor().darker(115));
    label->setPalette(palette);
    row->addWidget(label);
    row->addStretch();
    return warning;
}

QWidget* column(std::initializer_list<QWidget*> children, int spacing, int maxWidth, QWidget* parent)
{
    auto* box = new QWidget(parent);
    if (maxWidth > 0)
        box->setMaximumWidth(TextScale::scaled(maxWidth));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        // Null children are skipped, so a caller can pass an optional piece without building a
        // separate list.
        if (!child)
            continue;
        // The box becomes the owner here: deleting the column deletes its children, so a widget
        // must not be handed to two columns.
        child->setParent(box);
        // The narrowest limit wins. At a scale of 1, a `maxWidth` of 440 still gives labels 432,
        // and a `maxWidth` of 0 or less falls back to 400. Labels with wrapping turned off keep
        // their natural size.
        if (auto* label = qobject_cast<QLabel*>(child); label && label->wordWrap())
            fitWidth(label, std::min({ label->maximumWidth(), TextScale::scaled(maxWidth > 0 ? maxWidth : bulletListWidth), TextScale::scaled(432) }));
        // A widget with no maximum set has Qt's very large default and so passes the 2000 test.
        // Labels and buttons fill the column whatever their limit; others with a limit, such as a
        // bullet list or the settings guide, are centred.
        const bool fill = child->maximumWidth() > 2000 || qobject_cast<QLabel*>(child) || qobject_cast<QPushButton*>(child);
        layout->addWidget(child, 0, fill ? Qt::Alignment() : Qt::AlignHCenter);
    }
    return box;
}

QWidget* stepCard(const QString& symbol, const QColor& symbolColor, const QString& title, QWidget* body, QWidget* action, QWidget* parent)
{
    // `body` and `action` may be null, since column() leaves such entries out. The accessible name
    // repeats the title so that the card as a whole can be announced.
    QWidget* card = column({ new SetupSymbol(symbol, 52, symbolColor), text(title, "largeTitle"), body, action }, 14, 432, parent);
    card->setObjectName(QStringLiteral("StepCard"));
    card->setAccessibleName(title);
    return card;
}

ProgressDots::ProgressDots(int total, int index, QWidget* parent)
    : QWidget(parent)
    , total_(std::max(0, total))
    , index_(index)
{
    setObjectName(QStringLiteral("ProgressDots"));
    // `total_` is already initialised and clamped at this point, which sizeHint() depends on.
    setFixedSize(sizeHint());
}

QSize ProgressDots::sizeHint() const
{
    // Dots are 9 wide with gaps of 8: six dots take 6 * 9 + 5 * 8 = 94. Zero is handled apart
    // because the formula would give -8.
    return { total_ == 0 ? 0 : total_ * 9 + (total_ - 1) * 8, 9 };
}

void ProgressDots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor dim = palette().color(QPalette::WindowText);
    dim.setAlphaF(0.3 * 0.6);
    for (int i = 0; i < total_; ++i) {
        p.setBrush(isLit(i) ? accentColor(this) : dim);
        // The step of 17 is one dot plus one gap and must match sizeHint(): the sixth dot starts
        // at 85 and ends at 94, exactly at the widget's edge.
        p.drawEllipse(QRectF(i * 17, 0, 9, 9));
    }
}

SettingsTargetGuide::SettingsTargetGuide(bool animate, QWidget* parent)
    : SwingingPicture(animate, 1.0, parent)
{
    setObjectName(QStringLiteral("SettingsTargetGuide"));
    setAccessibleName(FirstRunSetupTexts::guideLabel);
    // The minimum height is measured once, with the font in force at construction.
    setMinimumSize(TextScale::scaled(260), sizeHint().height());
    setMaximumWidth(TextScale::scaled(360));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont SettingsTargetGuide::headlineFont() const
{
    // rowTop() measures with this font and paintEvent() draws with it, so the headline fits the
    // space reserved above the row.
    QFont headline = font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.05);
    return headline;
}

// The headline's line, 10 apart from the 66-high row, and room below for its shadow and swell.
double SettingsTargetGuide::rowTop() const { return std::ceil(QFontMetricsF(headlineFont()).height()) + 10; }

// A headline 18.2 high is rounded up to 19, which puts the row at 29 and makes the total 29 + 66 +
// 8 = 103.
QSize SettingsTargetGuide::sizeHint() const { return { TextScale::scaled(360), int(rowTop()) + 66 + 8 }; }

void SettingsTargetGuide::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(this);
    p.setFont(headlineFont());
    p.setPen(secondaryText(this));
    p.drawText(QRectF(0, 0, width(), rowTop() - 10), Qt::AlignCenter, FirstRunSetupTexts::lookForThis);

    // The 8 left free at each side takes up the swell. At a width of 360 the row is 344 wide, and
    // 1.5 % adds about 2.6 per side, plus half of the outline's width.
    QRectF row(8, rowTop(), width() - 16, 66);
    p.save();
    const double scale = 1.0 + 0.015 * swing();
    // Moving the centre to the origin, scaling and moving back makes the row grow evenly around
    // its middle instead of away from the top left corner.
    p.translate(row.center());
    p.scale(scale, scale);
    p.translate(-row.center());
    // Shadow, background and the accent outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 46));
    p.drawRoundedRect(row.translated(0, 3), 14, 14);
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(row, 14, 14);
    p.setPen(QPen(accent, 2 + 2 * swing()));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(row, 14, 14);

    // The application tile.
    const QRectF tile(row.left() + 18, row.center().y() - 19, 38, 38);
    const QIcon icon = QApplication::windowIcon();
    QPainterPath clip;
    clip.addRoundedRect(tile, 9, 9);
    p.save();
    // The rounded clip applies to the icon and to the drawn replacement alike. The inner save and
    // restore lift it again before the name and the switch are painted.
    p.setClipPath(clip);
    if (!icon.isNull()) {
        // The pixmap is requested at 76, twice the tile's 38, so it keeps its detail on
        // high-density screens.
        p.drawPixmap(tile.toRect(), icon.pixmap(76, 76));
    } else {
        QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
        gradient.setColorAt(0, accent.lighter(120));
        gradient.setColorAt(1, accent);
        p.fillRect(tile, gradient);
        SetupSymbol::paint(p, QStringLiteral("mic.fill"), tile.adjusted(7, 7, -7, -7), Qt::white);
    }
    p.restore();

    // The name, shrinking to 70 % before it is cut.
    const QRectF switchRect(row.right() - 18 - 52, row.center().y() - 15.5, 52, 31);
    // Starts 14 after the tile and ends 8 before the switch. With a widget width of 360 the tile
    // ends at 64 and the switch begins at 282, which leaves 196 for the name.
    const QRectF nameRect(tile.right() + 14, row.top(), switchRect.left() - 8 - tile.right() - 14, row.height());
    QFont nameFont = font();
    nameFont.setPixelSize(19);
    nameFont.setWeight(QFont::DemiBold);
    // Sizes are cut to whole pixels, so 19 is followed by 18 and 17. The first one that fits ends
    // the loop; if none does, the last size tried stays and elidedText() shortens the name.
    for (double factor = 1.0; factor >= 0.7; factor -= 0.05) {
        nameFont.setPixelSize(std::max(1, int(19 * factor)));
        if (QFontMetricsF(nameFont).horizontalAdvance(QStringLiteral("Sayloft")) <= nameRect.width())
            break;
    }
    p.setFont(nameFont);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(nameFont).elidedText(QStringLiteral("Sayloft"), Qt::ElideRight, int(nameRect.width())));

    // The switch in the on position, with its glow while pulsing.
    p.save();
    // This scale multiplies with the row's own: at a swing of 1 the switch is drawn at 1.015 *
    // 1.08, about 1.096 times its size.
    const double switchScale = 1.0 + 0.08 * swing();
    p.translate(switchRect.center());
    p.scale(switchScale, switchScale);
    p.translate(-switchRect.center());
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(switchRect, 15.5, 15.5);
    p.setBrush(QColor(0, 0, 0, 64));
    // The knob is 27 across, which leaves 2 above, below and to the right inside the 31-high
    // switch.
    const QRectF knob(switchRect.right() - 2 - 27, switchRect.top() + 2, 27, 27);
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    // Qt draws a pen of width 0 as a one-pixel line, so the outline is left out near rest. The
    // opacity calculation expects `swing()` between 0 and 1.
    if (swing() > 0.01) {
        QColor glow(255, 255, 255);
        glow.setAlphaF(0.9 * swing());
        p.setPen(QPen(glow, 3 * swing()));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(switchRect, 15.5, 15.5);
    }
    p.restore();
    p.restore();
}

NotInListHelp::NotInListHelp(std::function<void()> onRegisterAgain, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotInListHelp"));
    setMaximumWidth(TextScale::scaled(360));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    disclosure_ = linkButton({}, [this] { toggle(); }, this);
    layout->addWidget(disclosure_, 0, Qt::AlignHCenter);
    details_ = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(details_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(10);
    detailLayout->addWidget(bulletList(FirstRunSetupTexts::notInListLines, details_));
    auto* again = new QPushButton(FirstRunSetupTexts::addAgain, details_);
    again->setMinimumHeight(34);
    connect(again, &QPushButton::clicked, this, [onRegisterAgain = std::move(onRegisterAgain)] {
        if (onRegisterAgain)
            onRegisterAgain();
    });
    detailLayout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addWidget(details_);
    // Comes last because refresh() uses both `disclosure_` and `details_`; it brings the text and
    // the visibility into line with the initial `expanded_`.
    refresh();
}

void NotInListHelp::toggle()
{
    expanded_ = !expanded_;
    refresh();
}

void NotInListHelp::refresh()
{
    // A chevron drawn as text: right while closed, down while open.
    disclosure_->setText(FirstRunSetupTexts::notInList + (expanded_ ? QString::fromUtf8("  \u2304") : QString::fromUtf8("  \u203A")));
    // The property names the chevron's state apart from the visible text. Text, property and
    // visibility are set together from `expanded_`, so they cannot disagree.
    disclosure_->setProperty("chevron", expanded_ ? "chevron.down" : "chevron.right");
    details_->setVisible(expanded_);
}

UpArrowPointer::UpArrowPointer(bool animate, QWidget* parent)
    : SwingingPicture(animate, 0.85, parent)
{
    // Leaves room for the whole movement: the 40-high arrow covers 9 to 49 at rest and 1 to 41 at
    // the top, inside the height of 56.
    setFixedSize(48, 56);
}

void UpArrowPointer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double offset = 1 - 8 * swing(); // +1 at rest, −7 at the top
    SetupSymbol::paint(p, QStringLiteral("arrow.up"), QRectF(4, 8 + offset, 40, 40), accentColor(this));
}

QWidget* hudBeat(const QColor& color, const QString& label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* dot = new QWidget(row);
    dot->setFixedSize(13, 13);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:6px;").arg(color.name()));
    layout->addWidget(dot);
    QLabel* name = text(label, "title3", row);
    // Starting from the font that text() has already set keeps the "title3" size; only the weight
    // changes.
    QFont font = name->font();
    font.setWeight(QFont::Medium);
    name->setFont(font);
    name->setAlignment(Qt::AlignLeft);
    layout->addWidget(name, 1);
    return row;
}

QWidget* relaunchView(QWidget* parent)
{
    // The limit of 440 bounds the box, while the title is held to 432 by column(). There is no
    // button here, so the view offers nothing to press while it is shown.
    QWidget* view = column({ new SetupSymbol(QStringLiteral("checkmark.circle.fill"), 52, greenColor()),
                               text(FirstRunSetupTexts::relaunchTitle, "largeTitle"), bulletList(FirstRunSetupTexts::relaunchLines) },
        14, 440, parent);
    view->setObjectName(QStringLiteral("RelaunchView"));
    return view;
}

QWidget* manualRelaunchView(bool animate, std::function<void()> onOpenSettings, std::function<void()> onRetry,
    std::function<void()> onBack, QWidget* parent)
{
    // The guide, the lines and the two buttons form an inner column with a tighter spacing of 10.
    // The outer column then adopts that block as a single child, so deleting the view removes the
    // whole tree.
    QWidget* block = column({ new SettingsTargetGuide(animate), bulletList(FirstRunSetupTexts::checkLines),
                                bigButton(FirstRunSetupTexts::openSettingsWindow, std::move(onOpenSettings)),
                                bigButton(FirstRunSetupTexts::tryAgain, std::move(onRetry)) },
        10);
    QWidget* view = column({ new SetupSymbol(QStringLiteral("hand.point.up.left.fill"), 52, orangeColor()),
                               text(FirstRunSetupTexts::almostThere, "largeTitle"), block, linkButton(FirstRunSetupTexts::goBack, std::move(onBack)) },
        12, 432, parent);
    view->setObjectName(QStringLiteral("ManualRelaunchView"));
    return view;
}

} // namespace sayloft::FirstRunSetupParts
