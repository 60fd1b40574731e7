#pragma once

#include <QIcon>

class QColor;

// The small closed book in front of each rental of the counter's list: the cover, a light page edge,
// and for a new book a yellow star.
QIcon BookIcon(const QColor& cover, bool star);
