#pragma once

// The far edges of a control in its parent's coordinates, as the windows'
// layouts place one control after another. One past the last pixel, unlike
// QRect::right() and QRect::bottom().

#include <QWidget>

inline int Right(const QWidget* control) { return control->x() + control->width(); }
inline int Bottom(const QWidget* control) { return control->y() + control->height(); }
