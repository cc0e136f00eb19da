#pragma once
// Tooltips at a readable width: a plain-text tooltip is shown broken into lines of about 50
// characters (Qt shows it as one line, however long), and a tooltip on the screen follows a
// change of its widget's text (a help text that depends on the value just picked). One filter
// on the application serves every widget; the widgets keep their whole text, for the
// accessibility tree too. Main thread only.
#include <QString>

class QApplication;

namespace sayloft::ReadableToolTips {

// The longest line a wrapped tooltip has, in characters, unless one word is longer.
inline constexpr int lineLength = 50;

// `text` with each of its lines broken at spaces into lines of at most lineLength characters
// (a longer word stays whole on a line of its own); rich text is returned unchanged, since Qt
// wraps it itself.
QString wrapped(const QString& text);

// Installs the filter on `app`, once; later calls do nothing.
void install(QApplication& app);

} // namespace sayloft::ReadableToolTips
