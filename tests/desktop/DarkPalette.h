/*
 * Builds a fixed set of near-black backgrounds and light text colours, returned by value for the
 * caller to apply.
 */
#pragma once
// The dark palette the desktop tests switch to for their dark screenshots. Main thread.
#include <QColor>
#include <QPalette>

namespace sayloft::desktoptest {

inline QPalette darkPalette()
{
    // Naming no colour group, each setColor covers active, inactive and disabled alike; roles left
    // out, such as Link, stay as default-constructed.
    QPalette p;
    p.setColor(QPalette::Window, QColor(30, 30, 32));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(22, 22, 24));
    p.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(45, 45, 48));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    // Dimmer than Text (150 against 235), so hints differ from typed text.
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    p.setColor(QPalette::Highlight, QColor(53, 132, 228));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(45, 45, 48));
    p.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
    return p;
}

} // namespace sayloft::desktoptest
