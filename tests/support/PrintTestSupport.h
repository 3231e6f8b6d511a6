#pragma once
#include "records/ComRecord.h"
#include "render/ValueFormat.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>

// Shared by the print tests of the views and of the application.

// A record as the print tests use it: a clock-reading time base, zero times.
inline ComRecord PrintRec(int value, uint8_t port, uint8_t mode = DISPLAY_HEX,
                          uint8_t firstPort = 1, uint8_t secondPort = 2) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.port = port;
    r.firstPort = firstPort;
    r.secondPort = secondPort;
    r.displayMode = mode;
    r.timeBase = 6;
    return r;
}

// What a tool of poppler-utils prints about a file; empty when it failed.
inline QString RunTool(const QString& strTool, const QStringList& arguments) {
    QProcess process;
    process.start(strTool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
