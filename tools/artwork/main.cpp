// vomar-artwork: draws the program's own pictures.
//
//   vomar-artwork <OEM.BMP path> <icon folder> <size>...
//
// writes the 190 by 102, 16-colour OEM picture and one PNG icon
// "vomar-<size>.png" per size into the folder.
#include "tools/artwork/AppIcon.h"
#include "tools/artwork/Bmp4Writer.h"
#include "tools/artwork/OemPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <OEM.BMP path> <icon folder> <size>...\n", argv[0]);
        return 2;
    }
    // Text needs the font database, which needs a GUI application object.
    QGuiApplication app(argc, argv);
    if (!WriteBmp4(DrawOemPicture(), OemPalette(), argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const QDir iconDir(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int nSize = std::atoi(argv[i]);
        if (nSize < 8 || nSize > 512) {
            std::fprintf(stderr, "bad icon size %s\n", argv[i]);
            return 2;
        }
        const QString strPath = iconDir.filePath(QString("vomar-%1.png").arg(nSize));
        if (!DrawAppIcon(nSize).save(strPath, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(strPath));
            return 1;
        }
    }
    return 0;
}
