#include "ui/TrayIcon.h"

#include "pipeline/DictationController.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace sayloft {
namespace {

// A microphone glyph; red while recording so the state shows at a glance.
QIcon microphoneIcon(const QColor& color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(22, 6, 20, 34), 10, 10);
    QPen stroke(color, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(14, 16, 36, 34), 200 * 16, 140 * 16);
    p.drawLine(QPointF(32, 50), QPointF(32, 58));
    p.drawLine(QPointF(22, 58), QPointF(42, 58));
    return QIcon(pixmap);
}

QString statusText(const DictationStatus& status)
{
    switch (status.kind) {
    case DictationStatus::Kind::idle: return QStringLiteral("Ready");
    case DictationStatus::Kind::recording: return QStringLiteral("Listening\u2026");
    case DictationStatus::Kind::transcribing: return QStringLiteral("Transcribing\u2026");
    case DictationStatus::Kind::message: return status.text;
    }
    return {};
}

} // namespace

TrayIcon::TrayIcon(DictationController& dictation, QObject* parent)
    : QObject(parent), dictation_(dictation), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>())
{
    statusAction_ = menu_->addAction(QString());
    statusAction_->setEnabled(false);
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("Quit Sayloft"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    icon_->setContextMenu(menu_.get());
    connect(&dictation_, &DictationController::statusChanged, this, &TrayIcon::refresh);
    refresh();
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::refresh()
{
    const DictationStatus& status = dictation_.status();
    const bool recording = status.is(DictationStatus::Kind::recording);
    icon_->setIcon(microphoneIcon(recording ? QColor(0xE5, 0x39, 0x35) : QColor(0x60, 0x60, 0x60)));
    const QString text = statusText(status);
    statusAction_->setText(text);
    icon_->setToolTip(QStringLiteral("Sayloft \u2014 ") + text);
}

} // namespace sayloft
