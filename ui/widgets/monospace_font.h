#pragma once

// A font in which every character has the same advance, so that columns of
// "label: value" lines stand one under the other on any machine.

#include <QFont>

// "Courier New" where it is installed, else the system's monospace font, else
// the first installed family that is monospaced; `pixelSize` high.
QFont MonospaceFont(int pixelSize);

// True when the characters that the pane's lines hold all have one advance.
// Qt's own fixedPitch() trusts the font's spacing property, which some
// monospaced fonts (Noto Sans Mono) do not carry.
bool HasEqualAdvances(const QFont& font);
