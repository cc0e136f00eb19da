/*
 * Shows the privacy statement and runs the support report from button to saved file. A click leads
 * to prepareSupportReport, which starts the export; its callback leads to finishSupportReport,
 * which opens a save dialog or an alert, and the chosen path goes to saveReport. The preparing_
 * flag covers only the export and also sets the button's text and enabled state. Nothing here
 * waits in a nested event loop, so the callbacks check that the tab still exists.
 */
#include "ui/settings/SettingsPrivacyTab.h"

#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsSymbols.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/common/SystemColors.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {
namespace {

namespace T = SettingsTexts;

QLabel* centred(const QString& text, qreal scale, bool secondary, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

SettingsPrivacyTab::SettingsPrivacyTab(SupportReport& report, QWidget* parent) : QWidget(parent), report_(report)
{
    QVBoxLayout* column = SettingsPage::scrolling(this, { 28, 28, 28, 28 }, 16, Qt::ScrollBarAlwaysOn).column;

    auto* shield = new QLabel;
    shield->setPixmap(SettingsSymbols::pixmap(QStringLiteral("lock.shield.fill"), 56, SystemColors::green.resolve(),
        devicePixelRatioF()));
    shield->setAlignment(Qt::AlignHCenter);
    column->addWidget(shield);
    column->addWidget(centred(T::privateDictation, 1.4, false, true));
    column->addWidget(centred(T::privacyStatement, 1.15, true));
    // No system Writing Tools on this desktop: the sentence about their processing is left out.

    button_ = new QPushButton;
    button_->setMinimumHeight(32);
    QFont large = button_->font();
    large.setPointSizeF(large.pointSizeF() * 1.1);
    button_->setFont(large);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addWidget(centred(T::reportContents, 0.95, true));
    column->addStretch();

    connect(button_, &QPushButton::clicked, this, &SettingsPrivacyTab::prepareSupportReport);
    refreshButton();
}

// The button's icon is drawn in a fixed colour taken from the palette, so it has to be made again
// when the palette changes.
void SettingsPrivacyTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshButton();
}

void SettingsPrivacyTab::refreshButton()
{
    button_->setIcon(SettingsSymbols::icon(QStringLiteral("lock.shield"), palette().color(QPalette::ButtonText)));
    button_->setText(preparing_ ? T::preparingReport : T::saveReport);
    button_->setEnabled(!preparing_);
}

// A call during a running export does nothing. The check is needed besides the disabled button,
// because this method is public and can be called without a click.
void SettingsPrivacyTab::prepareSupportReport()
{
    if (preparing_)
        return;
    // Set before the export starts, so that a callback arriving at once is not followed by the
    // flag being set again.
    preparing_ = true;
    refreshButton();
    QPointer<SettingsPrivacyTab> self = this;
    report_.exportReport(SupportReport::exportTimeoutSeconds, [self](const SupportReport::Result& result) {
        if (self)
            self->finishSupportReport(result);
    });
}

// Clears the flag first, so the button is usable again on the failure path too. Any result other
// than a QByteArray gives the same alert.
void SettingsPrivacyTab::finishSupportReport(const SupportReport::Result& result)
{
    preparing_ = false;
    refreshButton();
    if (!std::holds_alternative<QByteArray>(result)) {
        showAlert(T::reportFailed, T::reportFailedHelp);
        return;
    }
    const QByteArray data = std::get<QByteArray>(result);
    auto* dialog = new QFileDialog(window(), T::saveDialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    // Added when the user types a name without an ending, so "report" becomes "report.json".
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(T::reportFileName);
    QPointer<SettingsPrivacyTab> self = this;
    // The report data is captured by value, because this method has returned long before the user
    // picks a file. Cancelling sends no fileSelected, so nothing is written.
    connect(dialog, &QFileDialog::fileSelected, this, [self, data](const QString& path) {
        if (!self || path.isEmpty())
            return;
        // The write reports back later, so the tab is checked a second time. An empty error text
        // means success and shows nothing.
        self->report_.saveReport(path, data, [self](const QString& error) {
            if (self && !error.isEmpty())
                self->showAlert(T::saveFailed, T::saveFailedHelp);
        });
    });
    dialog->open();
    emit saveDialogOpened(dialog);
}

// open returns at once and the box deletes itself when closed, so callers must not expect an
// answer here.
void SettingsPrivacyTab::showAlert(const QString& message, const QString& informative)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Sayloft"), message, QMessageBox::Ok, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setInformativeText(informative);
    alert->button(QMessageBox::Ok)->setText(T::ok);
    alert->open();
    emit alertOpened(alert);
}

} // namespace sayloft
