#pragma once
// The desktop's text scale: 1 at the standard 96 dots per inch of text, 1.25 or 1.5 when the
// user asked for larger text. The setup's widths grow with it, so larger text wraps as the
// default size does and pictures keep their size. Main thread only (reads the screen).
namespace sayloft::TextScale {

// At least 1: smaller text keeps the standard widths.
double factor();
// A width in the standard layout, grown by the text scale.
int scaled(int width);

} // namespace sayloft::TextScale
