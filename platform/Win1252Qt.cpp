/*
 * Reaches Qt's text through UTF-8, the encoding QString::fromStdString expects.
 */
#include "platform/Win1252Qt.h"

#include "platform/Win1252.h"

QString ToQString(const std::string& str) {
    return QString::fromStdString(Win1252ToUtf8(str));
}
