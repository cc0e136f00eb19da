#pragma once
// A settings tab's page: the whole tab scrolls, without a frame, over one column of content.
// Main thread only.
#include <QMargins>
#include <Qt>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace sayloft::SettingsPage {

struct Page {
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr; // the content's column, owned by the page
};

// Lays `tab` out as a scrolling page whose column has the given margins and spacing.
Page scrolling(QWidget* tab, QMargins margins, int spacing,
    Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded);

} // namespace sayloft::SettingsPage
