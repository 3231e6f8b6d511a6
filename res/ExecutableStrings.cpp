/*
 * Picks a text compiled into the program by a plain switch over the id, reading no file and
 * keeping no state.
 */
#include "res/ExecutableStrings.h"

#include "res/ResourceIds.h"

std::string ExecutableString(int id) {
    switch (id) {
    case IDS_DOC_TEMPLATE:
        return "\nVomar\nVomar\n\n\nVomar.Document\nVomar Document";
    case IDS_RESOURCE_DLL_ERROR:
        return "Error loading Resource-DLL. Program Abort !!!!!!!";
    case IDS_BMP_OPEN_FAILED:
        return "Datei nicht ladbar";
    case IDS_BMP_NOT_LOADABLE:
        return "'OEM.BMP' nicht ladbar";
    case IDS_BMP_INVALID:
        // The two adjacent literals join into one word; FC is the single Windows-1252 byte of u
        // umlaut and is not valid UTF-8.
        return "Datei ist keine g\xFC"
               "ltige BMP-Datei";
    case IDS_BMP_PLANES:
        return "Nicht die korrekte Anzahl von Bit-Planes";
    case IDS_BMP_BITS_PER_PIXEL:
        return "Nicht die korrekte Anzahl von Bits pro Pixel";
    case IDS_BMP_COMPRESSED:
        return "Datei ist komprimiert - kann nicht geladen werden";
    default:
        return {};
    }
}
