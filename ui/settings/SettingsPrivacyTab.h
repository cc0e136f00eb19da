#pragma once
// The Privacy tab of the settings window: what stays on this computer, and "Save support
// report…". The button asks the support report for the document (5 s at most), then offers
// the desktop's save dialog; any failure of the export gives one alert, a failed write
// another. The tab lives as long as the window, so an export survives closing it.
// Main thread only.
#include "services/support/SupportReport.h"

#include <QWidget>

class QFileDialog;
class QMessageBox;
class QPushButton;

namespace sayloft {

class SettingsPrivacyTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPrivacyTab(SupportReport& report, QWidget* parent = nullptr);

    bool preparingSupportReport() const { return preparing_; }
    QPushButton* reportButton() const { return button_; }

    void prepareSupportReport();
    void finishSupportReport(const SupportReport::Result& result);

signals:
    // Shown without blocking; tests answer them.
    void saveDialogOpened(QFileDialog* dialog);
    void alertOpened(QMessageBox* alert);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showAlert(const QString& message, const QString& informative);
    void refreshButton();

    SupportReport& report_;
    bool preparing_ = false;
    QPushButton* button_ = nullptr;
};

} // namespace sayloft
