#pragma once
#include <QImage>

// The window icon: a dark rounded tile with the two lines' traces, amber and
// cyan, as in the OEM picture. Drawn for each size rather than scaled, so the
// small sizes stay sharp.
QImage DrawAppIcon(int nSize);
