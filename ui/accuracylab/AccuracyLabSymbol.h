#pragma once
// The pictograms of the Accuracy Lab and its settings card, drawn with QPainter so they look
// the same on every desktop and icon theme; names follow the symbols they stand for. Those the
// first-run setup already draws are drawn by it. Main thread only.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace sayloft {

class AccuracyLabSymbol : public QWidget {
public:
    AccuracyLabSymbol(QString name, int size, QColor color, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    const QColor& color() const { return color_; }

    static void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
    // The symbol as a button icon of `size` pixels.
    static QIcon icon(const QString& name, const QColor& color, int size = 32);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor color_;
};

} // namespace sayloft
