#pragma once
// The pictograms of the tray icon and the tray window, drawn with QPainter so that they look
// the same on every desktop and icon theme. Each is named after the symbol it stands for; an
// unknown name draws nothing. Main thread only.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace sayloft {

namespace TraySymbol {
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
// The symbol as an icon of the given pixel size.
QIcon icon(const QString& name, int size, const QColor& color);
} // namespace TraySymbol

// A symbol shown as a widget of a fixed size; its colour is asked for at each paint so that it
// follows the palette.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, QSize size, std::function<QColor()> color, QWidget* parent = nullptr);
    void setSymbol(const QString& name, std::function<QColor()> color);
    const QString& symbol() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::function<QColor()> color_;
};

} // namespace sayloft
