/*
 * Turns the setup model's state into one visible card and the user's clicks back into model calls.
 * The model's changed signal leads to refresh(), which compares a key of the displayed state with
 * the last one and, if they differ, discards the old widgets and has buildCard() make new ones.
 * The buttons do not alter the view themselves: they call the model, and the next refresh shows
 * the result. The widgets therefore keep no state across a rebuild, and a value that affects a
 * card has to be part of screenKey() or its change stays invisible.
 */
#include "ui/setup/FirstRunSetupView.h"

#include "ui/setup/KeyboardHintView.h"
#include "ui/setup/FirstRunSetupParts.h"
#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/common/SetupSymbol.h"
#include "ui/common/TalkKeyNames.h"
#include "ui/common/TextScale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {

using namespace FirstRunSetupParts;
namespace T = FirstRunSetupTexts;
using Card = FirstRunSetupModel::Card;

namespace {

// What to do by hand when this desktop has no settings page to open.
QString paneHelp(SettingsPane pane)
{
    // With no default label, a compiler can warn when a pane is added without a text. A value
    // outside the cases yields an empty string, for which withNote() adds nothing.
    switch (pane) {
    case SettingsPane::microphone: return T::noSoundSettingsHelp;
    case SettingsPane::listenEvent: return T::noTalkKeyHelp;
    case SettingsPane::accessibility: return T::noAutoPasteHelp;
    }
    return {};
}

} // namespace

// The model is held by reference and must outlive the view. The layout has to exist before the
// refresh() at the end, which builds the first card without waiting for a signal.
FirstRunSetupView::FirstRunSetupView(FirstRunSetupModel& model, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , reduceMotion_(reduceMotion)
{
    setObjectName(QStringLiteral("OnboardingView"));
    layout_ = new QVBoxLayout(this);
    // Tighter than the cards' first design: every card, with its desktop note, fits the
    // 480 × 600 window in this desktop's wider fonts.
    layout_->setContentsMargins(24, 20, 24, 20);
    layout_->setSpacing(12);
    connect(&model_, &FirstRunSetupModel::changed, this, &FirstRunSetupView::refresh);
    refresh();
}

QString FirstRunSetupView::screenKey() const
{
    // An absent pane or outcome is written as -1. When opening the microphone page fails, for
    // instance, the fifth field leaves -1, the key differs and the card is rebuilt with its note.
    // Absent and empty heard text give the same key. The talk key is included because cards
    // picture or name it.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(int(model_.card()))
        .arg(int(model_.step()))
        .arg(model_.verifyingHotkey())
        .arg(QString::fromLatin1(rawValue(model_.hotkey())))
        .arg(model_.unopenedPane() ? int(*model_.unopenedPane()) : -1)
        .arg(model_.testHeard().value_or(QString()))
        .arg(model_.testOutcome() ? int(*model_.testOutcome()) : -1)
        .arg(int(model_.testFocus()));
}

void FirstRunSetupView::refresh()
{
    const QString key = screenKey();
    // The model may signal changes that show nothing new. Returning here keeps the keyboard focus,
    // running animations and an unfolded help section, which a rebuild would lose. The check of
    // content_ lets the first call through.
    if (key == shownKey_ && content_)
        return;
    shownKey_ = key;
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // Deleted later: the click that changed the screen may still be running in it.
        if (QWidget* widget = item->widget()) {
            // Detaching takes the old widget out of the view's children at once, although its
            // deletion waits for the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget. Stretches have no
        // widget and end here as well.
        delete item;
    }
    // The dots were among the widgets just discarded, and the relaunch and manual help screens do
    // not create new ones.
    header_ = nullptr;
    if (!model_.relaunching() && !model_.manualHelpNeeded()) {
        header_ = new ProgressDots(FirstRunSetupModel::stepCount, int(model_.step()), this);
        layout_->addWidget(header_, 0, Qt::AlignHCenter);
    }
    // Equal stretches above and below centre the card in the space left under the dots.
    layout_->addStretch(1);
    content_ = buildCard();
    content_->setParent(this);
    layout_->addWidget(content_, 0, Qt::AlignHCenter);
    layout_->addStretch(1);
    // The card's main button takes the keyboard focus, so Space answers it.
    for (QPushButton* button : content_->findChildren<QPushButton*>(QStringLiteral("BigButton"))) {
        // A disabled button is passed over, so while the talk key is being verified the check
        // button does not take the focus.
        if (button->isEnabled()) {
            button->setFocus();
            break;
        }
    }
}

QLabel* FirstRunSetupView::desktopNote(const QString& note)
{
    QLabel* label = hintLine(note);
    QPalette palette = label->palette();
    // darker(115) divides the brightness by 1.15, so a value of 230 becomes 200. The palette is a
    // copy and takes effect only once it is set on the label again.
    palette.setColor(QPalette::WindowText, orangeColor().darker(115));
    label->setPalette(palette);
    label->setObjectName(QStringLiteral("DesktopNote"));
    return label;
}

QWidget* FirstRunSetupView::withNote(QWidget* card, const QString& note)
{
    if (note.isEmpty())
        return card;
    // 432 is the window's 480 less the 24 margin on either side. The result is a new wrapper, so
    // names given to the card earlier stay on the inner widget.
    return column({ card, desktopNote(note) }, 10, 432);
}

QWidget* FirstRunSetupView::buildCard()
{
    FirstRunSetupModel& m = model_;
    const QColor accent = accentColor(this);
    const bool animate = !reduceMotion_;
    // The callbacks run long after buildCard() has returned: m refers to the model, not to a local
    // object, and step is copied. They name a step, not a card; which card follows is read from
    // card() at the next refresh.
    const auto go = [&m](FirstRunSetupModel::Step step) { return [&m, step] { m.setStep(step); }; };
    const auto request = [](QPushButton* button, const QString& hint) { return column({ button, hintLine(hint) }, 8); };

    switch (m.card()) {
    case Card::relaunch:
        return relaunchView();
    case Card::manualHelp:
        // "Open the settings window" with no page to open says what to do instead.
        return withNote(manualRelaunchView(animate, [&m] { m.openSettingsFromHelp(); },
                            [&m] { m.retryFromHelp(); }, [&m] { m.backFromHelp(); }),
            m.unopenedPane() ? paneHelp(*m.unopenedPane()) : QString());
    case Card::welcome:
        return stepCard("hand.wave.fill", accent, T::welcomeTitle, bulletList(T::welcomeLines),
            bigButton(T::letsGo, go(FirstRunSetupModel::Step::microphone)));
    case Card::microphoneRequest: {
        // An empty optional never equals a pane, so the general microphone help is used until
        // opening that page has failed.
        const QString note = m.unopenedPane() == SettingsPane::microphone ? T::noSoundSettingsHelp : T::noMicrophoneHelp;
        return withNote(stepCard("mic.circle.fill", accent, T::micTitle, bulletList(T::micLines),
                            request(bigButton(T::turnOnMicrophone, [&m] { m.turnOnMicrophone(); }), T::micHint)),
            note);
    }
    case Card::microphoneOn:
        return stepCard("checkmark.circle.fill", greenColor(), T::micOnTitle, bulletList(T::micOnLines),
            bigButton(T::next, go(FirstRunSetupModel::Step::hotkey)));
    case Card::talkKeyRequest:
        // KeyboardHintView takes reduceMotion_ itself, whereas the guide and pointer pictures take
        // the opposite, `animate`; swapping them would still compile.
        return withNote(stepCard("keyboard.fill", accent, T::talkKeyTitle,
                            column({ new KeyboardHintView(m.hotkey(), reduceMotion_), bulletList(T::talkKeyLines) }, 12),
                            request(bigButton(T::letMeNotice, [&m] { m.openTalkKeyListeningSettings(); }), T::opensSettingsHint)),
            T::noTalkKeyHelp);
    case Card::talkKeySwitch: {
        // Starting or ending the verification changes the screen key, so label and enabled state
        // come from a fresh build. That also folds NotInListHelp up again.
        QPushButton* check = bigButton(m.verifyingHotkey() ? T::checking : T::turnedItOn, [&m] { m.checkTalkKey(); });
        check->setEnabled(!m.verifyingHotkey());
        return withNote(stepCard("hand.point.up.left.fill", accent, T::switchTitle,
                            column({ new SettingsTargetGuide(animate), bulletList(T::switchLines),
                                       new NotInListHelp([&m] { m.registerAgainForTalkKeyListening(); }) },
                                10),
                            check),
            T::noTalkKeyHelp);
    }
    case Card::talkKeyReady:
        return stepCard("checkmark.circle.fill", greenColor(), T::talkKeyReadyTitle, bulletList(T::talkKeyReadyLines),
            bigButton(T::next, go(FirstRunSetupModel::Step::autopaste)));
    case Card::autoPasteRequest:
        return withNote(stepCard("cursorarrow.rays", accent, T::autoPasteTitle, bulletList(T::autoPasteLines),
                            request(bigButton(T::letMeType, [&m] { m.openAccessibilitySettings(); }), T::opensSettingsHint)),
            T::noAutoPasteHelp);
    case Card::autoPasteSwitch:
        // Same picture and lines as the talk key's switch card; what differs is the call for
        // registering again, the check, and the link that skips this permission.
        return withNote(stepCard("hand.point.up.left.fill", accent, T::switchTitle,
                            column({ new SettingsTargetGuide(animate), bulletList(T::switchLines),
                                       new NotInListHelp([&m] { m.promptForAccessibility(); }) },
                                10),
                            column({ bigButton(T::turnedItOn, [&m] { m.checkAutoPaste(); }), linkButton(T::skipPaste, [&m] { m.goToTestStep(); }) }, 8)),
            T::noAutoPasteHelp);
    case Card::autoPasteReady:
        return stepCard("checkmark.circle.fill", greenColor(), T::autoPasteReadyTitle, bulletList(T::autoPasteReadyLines),
            bigButton(T::next, go(FirstRunSetupModel::Step::test)));
    case Card::testWaiting: {
        // Runs once per build of this card; the key comparison in refresh() keeps unrelated model
        // signals from repeating it.
        m.captureTestBaseline();
        QLabel* watch = hintLine(T::testWatch);
        QFont font = watch->font();
        // The factor is about 1.32, so 9.5 points become 12.5. It needs a font sized in points:
        // pointSizeF() is -1 for one sized in pixels.
        font.setPointSizeF(font.pointSizeF() * 1.25 / 0.95);
        watch->setFont(font);
        QLabel* sentence = text(T::testSentence(TalkKeyNames::label(m.hotkey())), "title3");
        sentence->setAlignment(Qt::AlignLeft);
        QWidget* beats = column({ sentence, hudBeat(redColor(), T::beatListening), hudBeat(yellowColor(), T::beatCleaning),
                                    hudBeat(greenColor(), T::beatTyping) },
            8, 400);
        QWidget* card = column({ new UpArrowPointer(animate), text(T::testTitle, "largeTitle"), watch, beats,
                                   linkButton(T::skipThis, go(FirstRunSetupModel::Step::ready)) },
            12, 432);
        card->setObjectName(QStringLiteral("TestWaiting"));
        return card;
    }
    case Card::testNoMicrophone: {
        QWidget* card = stepCard("mic.slash", orangeColor(), T::noMicTitle, bulletList(T::noMicLines),
            column({ bigButton(T::openSoundSettings, [&m] { m.turnOnMicrophone(); }),
                       linkButton(T::skipThis, go(FirstRunSetupModel::Step::ready)) },
                8));
        card->setObjectName(QStringLiteral("TestNoMicrophone"));
        // The note appears only after the settings page failed to open, as the card's own lines
        // already say that no microphone was found.
        return m.unopenedPane() == SettingsPane::microphone ? withNote(card, T::noSoundSettingsHelp) : card;
    }
    case Card::testResult: {
        // The quotation marks are joined with +, so a percent sign in the dictated words stays as
        // spoken.
        QLabel* heard = text(QString::fromUtf8("\u201c") + m.testHeard().value_or(QString()) + QString::fromUtf8("\u201d"), "title3");
        QFont italic = heard->font();
        italic.setItalic(true);
        heard->setFont(italic);
        heard->setMaximumWidth(TextScale::scaled(400));
        QWidget* delivery = nullptr;
        // The order matters: copied text was not typed, whatever had the focus, so the outcome is
        // tested first. Only then does the focus decide between typed, unknown and no text field.
        if (m.testOutcome() == TextInserter::Outcome::copiedToClipboard) {
            QWidget* warning = warningLine(T::hadToCopy);
            // A plain button without the "BigButton" name, so refresh() does not give it the
            // keyboard focus.
            auto* turnOn = new QPushButton(T::turnOnAutoPaste);
            turnOn->setMinimumHeight(34);
            connect(turnOn, &QPushButton::clicked, this, [&m] { m.turnOnAutoPaste(); });
            delivery = m.unopenedPane() == SettingsPane::accessibility
                ? column({ warning, turnOn, desktopNote(T::noAutoPasteHelp) }, 8)
                : column({ warning, turnOn }, 8);
        } else if (m.testFocus() == FocusedEditability::editable) {
            delivery = hintLine(T::typedIt);
        } else if (m.testFocus() == FocusedEditability::unknown) {
            // The window tells the accessibility bus nothing: claim neither way.
            delivery = hintLine(T::sentToWindow);
            delivery->setObjectName(QStringLiteral("SentToWindow"));
        } else {
            QWidget* warning = warningLine(T::noTextField);
            delivery = column({ warning, hintLine(T::findItInRecent) }, 8);
            delivery->setObjectName(QStringLiteral("NotInTextField"));
        }
        QWidget* card = column({ new SetupSymbol(QStringLiteral("checkmark.seal.fill"), 56, greenColor()), text(T::itWorks, "largeTitle"),
                                   hintLine(T::iHeard), heard, delivery, bigButton(T::startUsing, [&m] { m.finishSetup(); }),
                                   linkButton(T::tryOnceMore, [&m] { m.retryTest(); }) },
            12, 432);
        card->setObjectName(QStringLiteral("TestResult"));
        return card;
    }
    case Card::ready: {
        QLabel* help = hintLine(T::readyHelp);
        // Insets the help by 8 on each side, leaving 416 of a 432 wide column for its text.
        help->setContentsMargins(8, 0, 8, 0);
        auto* hint = new KeyboardHintView(m.hotkey(), reduceMotion_);
        hint->setContentsMargins(0, 2, 0, 2);
        QWidget* card = column({ new SetupSymbol(QStringLiteral("checkmark.seal.fill"), 56, greenColor()), text(T::readyTitle, "largeTitle"),
                                   hint, bulletList(T::readyLines), help, bigButton(T::startUsing, [&m] { m.finishSetup(); }) },
            12, 432);
        card->setObjectName(QStringLiteral("Ready"));
        return card;
    }
    }
    // Reached only for a card value outside the cases. refresh() uses the result at once, so it
    // must not be null.
    return new QWidget;
}

} // namespace sayloft
