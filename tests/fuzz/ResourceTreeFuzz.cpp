#include "platform/ResourceTreeCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <cstddef>
#include <cstdint>
#include <string>

// Any bytes as a language module's resource file. What the check refuses is
// done with; what it lets through goes to Qt's resource loader, and every
// folder and file of it is read: Qt must never read outside the bytes. The
// seeds in corpus/resource_tree/ include a real module and damaged copies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Qt's warnings about corrupt compressed blocks would bury libFuzzer's own.
    static const QtMessageHandler s_previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    (void)s_previous;
    std::string strReason;
    if (!CheckResourceTree(data, size, strReason)) {
        if (strReason.empty())
            __builtin_trap();
        return 0;
    }
    const QString strRoot = QStringLiteral("/fuzz");
    if (!QResource::registerResource(data, strRoot))
        return 0;
    QDirIterator it(":" + strRoot, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
    QResource::unregisterResource(data, strRoot);
    return 0;
}
