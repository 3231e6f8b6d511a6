#pragma once
#include <QImage>
#include <QRgb>
#include <array>
#include <string>

// Writes a Windows bitmap file of 16 colours, uncompressed (BI_RGB), rows
// bottom-up and padded to four bytes: the one format the program's OEM
// picture loader accepts. Every pixel becomes the palette entry nearest to
// its colour.
using Palette16 = std::array<QRgb, 16>;

bool WriteBmp4(const QImage& image, const Palette16& palette, const std::string& strPath);
