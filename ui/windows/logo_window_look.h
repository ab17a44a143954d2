#pragma once

// The look the splash and about windows share: blue labels in a rounded bold
// face on pale yellow.

#include <QFont>
#include <Qt>

class QLabel;
class QWidget;

// "Arial Rounded MT Bold" `pixelHeight` pixels high where it is installed;
// elsewhere the system's bold sans-serif face, the nearest look it has.
QFont RoundFont(int pixelHeight);

// A blue label in RoundFont, its text at the top and aligned by
// `horizontal`, that neither sizes itself to its text nor wraps it; text
// wider than the label is cut at its edge. Plain text only, and no links: the
// texts come from the settings file, and markup in them (an <img> naming a
// FIFO or a device) would have Qt load that file; a click on it does nothing.
QLabel* BlueLabel(QWidget* parent, int pixelHeight, Qt::Alignment horizontal);

// Fills `window`'s background pale yellow.
void YellowBackground(QWidget& window);
