/*
 * Shows the updater's state as a right-aligned column and passes clicks back to the updater. Model
 * signals, palette changes and being shown all lead to refresh(), which reads the state from the
 * model anew and lets UpdateSectionPresentation::look() decide what to display. The column keeps
 * no copy of the update state. An event filter on the surrounding window resets a finished update
 * once that window hides or loses activation.
 */
#include "ui/tray/UpdateColumn.h"

#include "services/common/AppVersion.h"
#include "services/updates/UpdaterModel.h"
#include "ui/common/TrayWindowPalette.h"
#include "ui/common/NamedColors.h"
#include "ui/tray/UpdateSectionPresentation.h"
#include "ui/tray/UpdateTexts.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {

namespace {

QFont caption(QFont font, QFont::Weight weight)
{
    // Two points smaller, but at least 6: 10 becomes 8, while 7 becomes 6. A font sized in pixels
    // reports -1 here and also ends at 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
    font.setWeight(weight);
    return font;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // The palette goes on the label, so the PaletteChange event it causes reaches the label and
    // does not run the column's changeEvent(), and with it refresh(), again.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

} // namespace

UpdateColumn::UpdateColumn(UpdaterModel& updates, std::function<void()> openBetaNotes, QWidget* parent)
    : QWidget(parent), updates_(updates)
{
    setObjectName(QStringLiteral("updateColumn"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    version_ = new QLabel(this);
    version_->setTextFormat(Qt::PlainText);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stack->addWidget(version_, 0, Qt::AlignRight);
    state_ = new QLabel(this);
    state_->setTextFormat(Qt::PlainText);
    state_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stack->addWidget(state_, 0, Qt::AlignRight);
    check_ = new QPushButton(this);
    // The click changes nothing in the column itself; the row is redrawn when the model signals.
    connect(check_, &QPushButton::clicked, this, [this] { updates_.checkForUpdates(); });
    stack->addWidget(check_, 0, Qt::AlignRight);
    betaNotes_ = new QPushButton(UpdateTexts::betaNotes, this);
    betaNotes_->setFlat(true);
    betaNotes_->setCursor(Qt::PointingHandCursor);
    betaNotes_->setToolTip(UpdateTexts::betaNotesHelp);
    betaNotes_->setAccessibleName(UpdateTexts::betaNotes);
    betaNotes_->setFont(caption(font(), QFont::Normal));
    // The connection owns the callback from here on. An empty one makes the click do nothing; it
    // does not hide the button, whose visibility comes from the look.
    connect(betaNotes_, &QPushButton::clicked, this, [openBetaNotes = std::move(openBetaNotes)] {
        if (openBetaNotes)
            openBetaNotes();
    });
    stack->addWidget(betaNotes_, 0, Qt::AlignRight);

    // Two signals are needed because a change in whether a check is possible can alter the button
    // while the presentation stays the same.
    connect(&updates_, &UpdaterModel::presentationChanged, this, &UpdateColumn::refresh);
    connect(&updates_, &UpdaterModel::canCheckChanged, this, &UpdateColumn::refresh);
    // The signals report later changes, so the first state is drawn by hand.
    refresh();
}

void UpdateColumn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The desktop switched between light and dark: the colours are picked again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void UpdateColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window this column lives in tells when it closes or stops being active.
    QWidget* top = window();
    // The window is looked up on each show because the column may sit in another one by then. When
    // the column is itself the top-level window, no filter is installed.
    if (top != watchedWindow_ && top != this) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        watchedWindow_->installEventFilter(this);
    }
    // The look also depends on startError(), route() and installProblem(), which have no
    // connection of their own here, so showing the column reads them again.
    refresh();
}

bool UpdateColumn::eventFilter(QObject* watched, QEvent* event)
{
    // Only the updated state is cleared. A ready version, an error or a running install stays as
    // it is when the window goes away.
    if (watched == watchedWindow_ && (event->type() == QEvent::Hide || event->type() == QEvent::WindowDeactivate)) {
        if (updates_.presentation().is(UpdatePresentationState::Kind::updated))
            updates_.setPresentation(UpdatePresentationState::current());
    }
    // The base implementation returns false, so the window still handles its own hide and
    // deactivate events.
    return QWidget::eventFilter(watched, event);
}

void UpdateColumn::refresh()
{
    using namespace UpdateSectionPresentation;
    std::optional<Unavailable> unavailable;
    if (const auto& error = updates_.startError()) {
        // Domain and code must both match, since a code has meaning only within its domain. Every
        // other start error is shown as a missing package manager.
        const bool notFromPackage = error->domain == UpdaterModel::errorDomain && error->code == UpdaterModel::notFromPackageCode;
        unavailable = notFromPackage ? Unavailable::notFromPackage : Unavailable::noPackageManager;
    }
    const Look look = UpdateSectionPresentation::look(updates_.presentation(), updates_.canCheck(),
        AppVersion::shortDisplayString(), AppVersion::isPrerelease(), unavailable, updates_.route(), updates_.installProblem());
    version_->setText(look.versionLine);
    version_->setToolTip(look.versionHelp);
    version_->setAccessibleName(look.versionAccessible);
    // The size is derived from the column's own font, not from the label's. Starting from the
    // label's would make the text two points smaller at each refresh.
    version_->setFont(caption(font(), look.versionEmphasised ? QFont::DemiBold : QFont::Normal));
    setTextColor(version_, look.versionEmphasised ? NamedColors::updateReady.resolve() : TrayWindowPalette::secondary(palette()));

    // Text and button exclude each other, and Row::nothing hides both.
    state_->setVisible(look.row == Row::text);
    check_->setVisible(look.row == Row::checkButton);
    if (look.row == Row::text) {
        state_->setText(look.rowText);
        state_->setAccessibleName(look.rowAccessible);
        // Why updates are unavailable is a note beside the version, in its size; the other
        // lines take the surrounding font.
        state_->setFont(unavailable && look.rowTone == Tone::secondary && updates_.presentation().is(UpdatePresentationState::Kind::error)
                ? caption(font(), QFont::Normal)
                : font());
        switch (look.rowTone) {
        case Tone::updateReady: setTextColor(state_, NamedColors::updateReady.resolve()); break;
        case Tone::scoreStrong: setTextColor(state_, NamedColors::scoreStrong.resolve()); break;
        case Tone::secondary: setTextColor(state_, TrayWindowPalette::secondary(palette())); break;
        }
    } else if (look.row == Row::checkButton) {
        check_->setText(look.rowText);
        check_->setAccessibleName(look.rowAccessible);
        check_->setEnabled(look.rowEnabled);
    }
    // The accent colour is written into the style sheet as a fixed value, so the sheet is built
    // anew on each refresh to follow a palette change.
    betaNotes_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                  .arg(TrayWindowPalette::accent(palette()).name()));
    betaNotes_->setVisible(look.showsBetaNotes);
}

} // namespace sayloft
