#pragma once
#include "tools/artwork/Bmp4Writer.h"

#include <QImage>

// The picture of the splash window and the about box: the program's name
// above two serial lines' traffic, drawn smooth and then reduced to the 16
// colours of OemPalette().
constexpr int kOemWidth = 190;
constexpr int kOemHeight = 102;

const Palette16& OemPalette();
QImage DrawOemPicture();
