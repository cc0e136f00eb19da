#pragma once
// The few pictograms of the first-run setup, drawn with QPainter so that they look the same
// on every desktop and icon theme. Each is named after the symbol it stands for. Main thread only.
#include <QColor>
#include <QString>
#include <QWidget>

namespace sayloft {

class SetupSymbol : public QWidget {
public:
    SetupSymbol(QString name, int size, QColor color, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    // Draws `name` into `rect` (also used by the keyboard picture and the guidance views).
    static void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor color_;
};

} // namespace sayloft
