#pragma once
// The desktop's text scale: 1 for the standard 9-point text at 96 dots per inch, 1.25 or 1.5
// when the user asked for larger text (a larger font or font resolution). The setup's widths
// grow with it, so larger text wraps as the standard size does and pictures keep their size.
// Qt's own whole-interface scaling (device pixel ratio) needs none of this. Main thread only.
namespace sayloft::TextScale {

// At least 1: smaller text keeps the standard widths.
double factor();
// A width in the standard layout, grown by the text scale.
int scaled(int width);

} // namespace sayloft::TextScale
