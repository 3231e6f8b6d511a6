/*
 * Loads a language module built by Qt's rcc and hands out its strings, menus, dialog forms, icons
 * and Qt translation. Load checks the bytes in memory, registers them with Qt under a root path
 * used by that load, then reads the marker and parses the string table into m_strings. Strings are
 * answered from that map, while menus, forms and icons are read from the registered tree at each
 * call through ReadEntry. Qt keeps reading m_data without a copy, so the buffer must not change or
 * move between registering and Unload. A Load that fails ends in Fail, which unloads whatever was
 * set up so far.
 */
#include "platform/CResourceModule.h"

#include "platform/ResourceTreeCheck.h"
#include "platform/StringTable.h"
#include "platform/Win1252.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QTranslator>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// First line of the marker file every language module carries.
constexpr char kMarkerName[] = "vomar-language-module";
constexpr char kMarkerMagic[] = "Vomar language module 1";

// Qt's own translation the module carries (qtbase_<language>.qm).
constexpr char kQtTranslationName[] = "qt/qtbase.qm";

// Far above any real module; a larger file is not read at all.
constexpr off_t kMaxModuleSize = 32 << 20;

// The line vomar_language_module() appends to rcc's output: the SHA-256 of
// every byte before it, in hex. It tells a damaged file from a sound one
// also where the damage leaves the tree intact (a text, an icon).
constexpr std::string_view kChecksumTag = "\nvomar-module-sha256 ";
// Tag, 64 hex digits and the closing line feed: 21 + 64 + 1 = 86 bytes.
constexpr size_t kChecksumLine = kChecksumTag.size() + 64 + 1;

std::string SystemReason(int nErrno) {
    return std::system_category().message(nErrno);
}

// Reads the whole file. On failure nError is the loader's error and
// strReason the system's words for it.
bool ReadModuleFile(const std::string& strPath, std::vector<uint8_t>& data, int& nError,
                    std::string& strReason) {
    // Non-blocking, so a FIFO of that name cannot hold start-up.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int nErrno = errno;
        // ENOTDIR means that a part of the path is a file and not a directory, so the module is
        // missing there too.
        nError = nErrno == ENOENT || nErrno == ENOTDIR ? CResourceModule::ErrorFileMissing
                                                       : CResourceModule::ErrorUnreadable;
        strReason = SystemReason(nErrno);
        return false;
    }
    struct stat st {};
    bool bOk = false;
    // Holds for each failure below except a directory, which counts as no file of that name.
    nError = CResourceModule::ErrorUnreadable;
    if (::fstat(fd, &st) != 0) {
        strReason = SystemReason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        nError = CResourceModule::ErrorFileMissing;
        strReason = SystemReason(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        strReason = "not a regular file";
    } else if (st.st_size > kMaxModuleSize) {
        strReason = SystemReason(EFBIG);
    } else {
        // The size comes from the open descriptor, so bytes appended to the file later are not
        // read. The loop is needed because read may deliver less than asked for.
        data.resize(size_t(st.st_size));
        size_t nRead = 0;
        bOk = true;
        while (nRead < data.size()) {
            const ssize_t n = ::read(fd, data.data() + nRead, data.size() - nRead);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                strReason = SystemReason(errno);
                bOk = false;
            }
            // Zero means the file ended before the size fstat gave; bOk stays true and the buffer
            // is cut to what arrived.
            if (n <= 0)
                break;
            nRead += size_t(n);
        }
        // A file that shrank meanwhile fails its checksum below.
        data.resize(nRead);
    }
    ::close(fd);
    return bOk;
}

// Where the checksum line begins, after checking it; 0 when it is missing
// or does not match.
size_t ChecksummedLength(const std::vector<uint8_t>& data) {
    // Without this test the subtraction below would wrap around for a file shorter than the line.
    if (data.size() < kChecksumLine)
        return 0;
    // A file of 1000 bytes has its body in bytes 0 to 913 and the checksum line in bytes 914 to
    // 999.
    const size_t nBody = data.size() - kChecksumLine;
    const std::string_view line(reinterpret_cast<const char*>(data.data()) + nBody, kChecksumLine);
    if (line.substr(0, kChecksumTag.size()) != kChecksumTag || line.back() != '\n')
        return 0;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(data.data(), qsizetype(nBody)),
                                 QCryptographicHash::Sha256)
            .toHex();
    // toHex writes lower-case digits, so a checksum in upper case does not match. A file that
    // holds nothing but a valid checksum line also gives 0, which Load reports as damaged.
    return line.substr(kChecksumTag.size(), 64) == std::string_view(digest.constData(), 64) ? nBody
                                                                                            : 0;
}

std::string NextMapRoot() {
    // Each load gets a root of its own, so a module registered again (or a
    // second object loading the same file) never shares paths with another.
    static std::atomic<unsigned> s_nLoads{0};
    // The first load gets "/vomar-module-1", the next "/vomar-module-2". A failed Load that came
    // this far uses up its number as well.
    return "/vomar-module-" + std::to_string(++s_nLoads);
}

std::string ToWin1252(const QString& str) {
    return Utf8ToWin1252(str.toStdString());
}

// Reads the children of the element the reader stands on, up to that element's end tag, and calls
// itself for popups. Each branch has to consume its own element completely; otherwise the next
// readNextStartElement would meet that element's end tag and end the loop early.
bool ParseMenuEntries(QXmlStreamReader& xml, std::vector<CMenuEntry>& entries) {
    while (xml.readNextStartElement()) {
        CMenuEntry entry;
        // Both are fetched before the reader moves on; the name is only a view and must be
        // compared before the next read.
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView name = xml.name();
        if (name == u"popup") {
            entry.m_eKind = CMenuEntry::Popup;
            entry.m_strText = ToWin1252(attributes.value("text").toString());
            if (!ParseMenuEntries(xml, entry.m_children))
                return false;
        } else if (name == u"item") {
            bool bOk = false;
            // A missing id is an empty text, which toInt rejects. Zero is refused because it is
            // the m_nId of popups and separators.
            entry.m_nId = attributes.value("id").toInt(&bOk);
            if (!bOk || entry.m_nId <= 0)
                return false;
            entry.m_strText = ToWin1252(attributes.value("text").toString());
            entry.m_strShortcut = attributes.value("shortcut").toString().toStdString();
            entry.m_strTip = ToWin1252(attributes.value("tip").toString());
            // "radio" sets both flags, "true" only m_bCheckable, and any other value or none
            // leaves both off.
            entry.m_bRadio = attributes.value("checkable") == u"radio";
            entry.m_bCheckable = entry.m_bRadio || attributes.value("checkable") == u"true";
            xml.skipCurrentElement();
        } else if (name == u"separator") {
            entry.m_eKind = CMenuEntry::Separator;
            xml.skipCurrentElement();
        } else {
            // An unknown element makes the whole menu invalid instead of silently dropping an
            // entry.
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // The loop ends in the same way at the closing tag and at an XML error; only this check tells
    // them apart.
    return !xml.hasError();
}

} // namespace

CResourceModule::CResourceModule() = default;

CResourceModule::~CResourceModule() {
    Unload();
}

bool CResourceModule::Fail(int nError, const std::string& strReason) {
    // Unload clears m_strPath and m_strErrorText, so the path is copied before it and the error is
    // stored after it. After a failure GetPath is therefore empty and the path is found only in
    // the error text.
    const std::string strPath = m_strPath;
    Unload();
    m_nLastError = nError;
    m_strErrorText = strPath + ": " + strReason;
    return false;
}

bool CResourceModule::Load(const std::string& strPath) {
    Unload();
    m_strPath = strPath;
    int nError = ErrorNone;
    std::string strReason;
    if (!ReadModuleFile(strPath, m_data, nError, strReason))
        return Fail(nError, strReason);
    if (m_data.size() < 4 ||
        std::string_view(reinterpret_cast<const char*>(m_data.data()), 4) != "qres")
        return Fail(ErrorNotResourceFile, "not a resource file");
    // From here nBody stands for the resource data alone; the tree check must not take the
    // checksum line for a part of it.
    const size_t nBody = ChecksummedLength(m_data);
    if (nBody == 0)
        return Fail(ErrorDamaged, "damaged: its checksum is missing or does not match");
    // The checksum proves the file is as built, not that it is sound.
    if (!CheckResourceTree(m_data.data(), nBody, strReason))
        return Fail(ErrorDamaged, "damaged: " + strReason);
    const std::string strMapRoot = NextMapRoot();
    if (!QResource::registerResource(m_data.data(), QString::fromStdString(strMapRoot)))
        return Fail(ErrorNotResourceFile, "refused by Qt's resource loader");
    // Both are set as soon as Qt has accepted the data: ReadEntry needs them for the marker just
    // below, and Unload unregisters only when m_bLoaded is set, also when a later step fails.
    m_strMapRoot = strMapRoot;
    m_bLoaded = true;

    std::string strMarker;
    if (!ReadEntry(kMarkerName, strMarker) ||
        strMarker.substr(0, strMarker.find('\n')) != kMarkerMagic)
        return Fail(ErrorNoMarker, "not a Vomar language module (no marker)");
    const size_t nSecond = strMarker.find('\n');
    // The marker's second line names the language: "Vomar language module 1\nDeutsch\n" gives
    // "Deutsch". A marker without a second line gives an empty name and is still accepted.
    std::string strLanguage =
        nSecond == std::string::npos ? std::string() : strMarker.substr(nSecond + 1);
    strLanguage = strLanguage.substr(0, strLanguage.find_first_of("\r\n"));

    std::string strTable;
    int nBadLine = 0;
    // A module without strings.txt loads with an empty table; one that has the entry but cannot be
    // parsed is refused.
    if (ReadEntry("strings.txt", strTable) && !ParseStringTable(strTable, nBadLine))
        return Fail(ErrorBadStringTable,
                    "malformed string table (line " + std::to_string(nBadLine) + ")");
    m_strLanguage = strLanguage;
    m_nLastError = ErrorNone;
    return true;
}

void CResourceModule::Unload() {
    // The translator reads the registered bytes, which go last.
    m_pQtTranslator.reset();
    if (m_bLoaded)
        QResource::unregisterResource(m_data.data(), QString::fromStdString(m_strMapRoot));
    // With the flag cleared, a further call, such as the destructor's after a failed Load, does
    // not unregister a second time.
    m_bLoaded = false;
    m_data = {};
    // Only the text is cleared. m_nLastError keeps its value until the next Load sets it.
    m_strErrorText.clear();
    m_strPath.clear();
    m_strMapRoot.clear();
    m_strLanguage.clear();
    m_strings.clear();
}

bool CResourceModule::InstallQtTranslator() {
    // A translator can be installed only in an existing application object, so this has to be
    // called after that object is created.
    if (!m_bLoaded || QCoreApplication::instance() == nullptr)
        return false;
    auto pTranslator = std::make_unique<QTranslator>();
    if (!pTranslator->load(QString::fromStdString(":" + m_strMapRoot + "/" + kQtTranslationName)) ||
        !QCoreApplication::installTranslator(pTranslator.get()))
        return false;
    // Its destructor removes it from the application again.
    m_pQtTranslator = std::move(pTranslator);
    // A translator from an earlier call was destroyed by the assignment, after the new one was
    // installed. On the failing paths above the earlier one stays in place.
    return true;
}

// Looks an entry up below this load's root, for example ":/vomar-module-1/strings.txt". An empty
// entry succeeds with no bytes; a missing one returns false, and strData is empty then too.
bool CResourceModule::ReadEntry(const std::string& strName, std::string& strData) const {
    strData.clear();
    if (!m_bLoaded)
        return false;
    QFile file(QString::fromStdString(":" + m_strMapRoot + "/" + strName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    strData.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool CResourceModule::ParseStringTable(const std::string& strTable, int& nBadLine) {
    // The table is built aside and moved in only when the whole text was accepted, so a bad line
    // leaves m_strings as it was. The "::" below picks the free function, which the member of the
    // same name hides.
    std::map<int, std::string> strings;
    if (!::ParseStringTable(strTable, strings, nBadLine))
        return false;
    m_strings = std::move(strings);
    return true;
}

bool CResourceModule::LoadString(int nId, std::string& strText) const {
    const auto it = m_strings.find(nId);
    if (it == m_strings.end()) {
        strText.clear();
        return false;
    }
    strText = it->second;
    return true;
}

std::string CResourceModule::LoadString(int nId) const {
    // For an unknown id the other overload clears the text, so the caller gets an empty string.
    std::string strText;
    LoadString(nId, strText);
    return strText;
}

std::vector<int> CResourceModule::GetStringIds() const {
    std::vector<int> ids;
    ids.reserve(m_strings.size());
    // The map is ordered, so the ids come out ascending and without duplicates.
    for (const auto& [nId, strText] : m_strings)
        ids.push_back(nId);
    return ids;
}

std::string CResourceModule::FormatWithNumber(int nId, long long nValue) const {
    std::string strText = LoadString(nId);
    const std::string strNumber = std::to_string(nValue);
    for (const char* pPlaceholder : {"%1", "%d"}) {
        const size_t nAt = strText.find(pPlaceholder);
        if (nAt != std::string::npos)
            return strText.replace(nAt, 2, strNumber);
    }
    // An unknown id has an empty text, so 7 gives " 7".
    return strText + " " + strNumber;
}

bool CResourceModule::LoadMenu(int nId, std::vector<CMenuEntry>& entries) const {
    entries.clear();
    std::string strXml;
    if (!ReadEntry("menu.xml", strXml))
        return false;
    QXmlStreamReader xml(QByteArray::fromStdString(strXml));
    // The document holds a single menu as its root element, so another id fails instead of
    // searching further. The XML is parsed anew at each call.
    if (!xml.readNextStartElement() || xml.name() != u"menu" ||
        xml.attributes().value("id").toInt() != nId)
        return false;
    if (!ParseMenuEntries(xml, entries)) {
        // Entries read before the fault are dropped, so the caller never sees half a menu.
        entries.clear();
        return false;
    }
    return true;
}

bool CResourceModule::LoadDialogTemplate(int nId, std::string& strForm) const {
    return ReadEntry("dialogs/" + std::to_string(nId) + ".ui", strForm);
}

std::vector<std::string> CResourceModule::LoadIconImages() const {
    std::vector<std::string> images;
    if (!m_bLoaded)
        return images;
    QDir dir(QString::fromStdString(":" + m_strMapRoot + "/icons"));
    // Natural order of the sizes in the names: smallest first.
    std::vector<std::pair<int, QString>> files;
    for (const QString& strName : dir.entryList({"vomar-*.png"}, QDir::Files)) {
        // "vomar-" takes 6 characters and ".png" 4: "vomar-48.png" has 12, so the 2 from position
        // 6 give 48. A name without a number there counts as 0 and sorts first.
        const int nSize = strName.mid(6, strName.size() - 10).toInt();
        files.emplace_back(nSize, strName);
    }
    // Pairs compare by number first. By name alone "vomar-128.png" would come before
    // "vomar-16.png".
    std::sort(files.begin(), files.end());
    for (const auto& [nSize, strName] : files) {
        std::string strData;
        if (ReadEntry("icons/" + strName.toStdString(), strData))
            images.push_back(std::move(strData));
    }
    return images;
}
