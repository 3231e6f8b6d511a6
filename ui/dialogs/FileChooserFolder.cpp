/*
 * Picks a starting folder, testing for empty first because QDir reads an empty path as the current
 * folder.
 */
#include "ui/dialogs/FileChooserFolder.h"

#include <QDir>

QString FileChooserFolder(const QString& strLast) {
    if (!strLast.isEmpty() && QDir(strLast).exists())
        return strLast;
    return QDir::homePath();
}
