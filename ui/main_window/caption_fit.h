#pragma once

// Captions on controls of a fixed width. The widths suit the narrow faces
// the window was laid out with; Linux desktop faces are wider, and a
// caption that overflows is cut (a right-aligned label loses its first
// letters).

class QWidget;

// Makes the control's face smaller, half a point at a time, until its
// caption fits its width, but no smaller than 7 points. A caption that fits
// keeps the face it has.
void ShrinkFontToFit(QWidget& control);
