/*
 * Reads, changes and saves INI files by the rules of Windows' profile functions. Load hands the
 * text to Parse, and MakeLine sorts each line into section, key or other while keeping its text,
 * so GetText returns untouched lines as they were. Lookups and SetString work on m_lines through
 * FindSection and FindKey; a change stays in memory until Save replaces the file through a
 * temporary one. The free functions at the end load the file afresh on every call.
 */
#include "platform/CProfileFile.h"

#include "platform/FilePath.h"
#include "platform/HexDigit.h"
#include "platform/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    // A line feed is not listed, because Parse splits on it and no stored line contains one.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    // The result is a view into the caller's text and must not outlive it. Text of blanks only
    // gives an empty view.
    return text.substr(begin, end - begin);
}

// Lower case of a Windows-1252 byte; the names the program uses are ASCII,
// but a hand-written section may carry umlauts.
unsigned char Fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    // Accented capitals lie 0x20 below their small letters, so 0xC4 becomes 0xE4. 0xD7 in their
    // midst is the multiplication sign, which has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// What a C caller would see of a value: the bytes before the first NUL, and
// without a pair of enclosing quotes.
std::string_view Unquote(std::string_view value) {
    const size_t nul = value.find('\0');
    if (nul != std::string_view::npos)
        value = value.substr(0, nul);
    // At least two characters are needed, so a lone quote is kept, and the two ends must match:
    // \"abc' stays as it is. Only one pair goes, and a value of just two quotes becomes empty.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string CutToBuffer(std::string_view text, size_t bufferSize) {
    // The size includes a C string's closing NUL, so 5 keeps at most 4 characters and \"COM10\"
    // becomes \"COM1\". Without this test, 0 - 1 would wrap round and return the whole text.
    if (bufferSize == 0)
        return {};
    return std::string(text.substr(0, bufferSize - 1));
}

bool ValidName(std::string_view name) {
    // A line break inside a name would split it into two lines at the next Parse. The explicit
    // length 3 is needed because the NUL in the literal would otherwise end the set.
    return !Trim(name).empty() &&
           name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int ParseProfileInt(std::string_view text) {
    size_t i = 0;
    // Skips spaces and control characters but stops at a NUL, which then ends the number as a
    // non-digit.
    while (i < text.size() && static_cast<unsigned char>(text[i]) != 0 &&
           static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t base = 10;
    // Only lower-case prefix letters count: \"0x1F\" gives 31, \"0o17\" 15 and \"0b101\" 5. A
    // plain leading zero does not mean octal, so \"010\" is 10.
    if (i + 1 < text.size() && text[i] == '0') {
        switch (text[i + 1]) {
        case 'x':
            base = 16;
            i += 2;
            break;
        case 'o':
            base = 8;
            i += 2;
            break;
        case 'b':
            base = 2;
            i += 2;
            break;
        default:
            break;
        }
    }
    uint32_t result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const int nDigit = HexDigit(c);
        // The first character that is no digit of this base ends the number without an error:
        // \"12ab\" gives 12 in base 10, and text without digits gives 0.
        if (nDigit < 0 || static_cast<uint32_t>(nDigit) >= base)
            break;
        const uint32_t digit = static_cast<uint32_t>(nDigit);
        result = result * base + digit; // wraps modulo 2^32, as the platform's does
    }
    // Negating as unsigned is defined for every value, so \"-2147483648\" comes out right where
    // negating an int would overflow.
    if (negative)
        result = 0u - result;
    return static_cast<int>(result); // modular since C++20
}

CProfileFile::SLine CProfileFile::MakeLine(std::string text, bool crLf) {
    SLine line{std::move(text), crLf, ELineKind::Other, {}, {}};
    // Trimmed from the stored copy, because text has been moved from. The view is used only while
    // line stays in place; name and value are copied out of it.
    const std::string_view t = Trim(line.m_strText);
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        // The last bracket closes the name, and whatever follows it is ignored: \"[Main] note\"
        // names the section Main.
        const size_t close = t.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            line.m_eKind = ELineKind::Section;
            line.m_strName = std::string(Trim(t.substr(1, close - 1)));
            return line;
        }
        // Without its ']' the line is no header; like Windows, it may still
        // be read as a key line.
    }
    // The first '=' separates, so \"a=b=c\" is key a with value \"b=c\". A line without one stays
    // Other: kept in the file, never found as a key.
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.m_eKind = ELineKind::Key;
    line.m_strName = std::string(Trim(t.substr(0, eq)));
    line.m_strValue = std::string(Trim(t.substr(eq + 1)));
    return line;
}

void CProfileFile::Parse(std::string_view text) {
    m_lines.clear();
    m_bCrLf = false;
    bool endingKnown = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            // Last line without a line break: it takes the file's ending.
            m_lines.push_back(MakeLine(std::string(text.substr(pos)), m_bCrLf));
            break;
        }
        size_t end = nl;
        // The end > pos test matters for an empty line, where the byte before the line feed
        // belongs to the previous line, or to nothing at the start of the text.
        const bool crLf = end > pos && text[end - 1] == '\r';
        if (crLf)
            --end;
        // The first line break decides the ending for lines added later. Each line still keeps its
        // own, so a file with mixed endings is written back with the same mix.
        if (!endingKnown) {
            m_bCrLf = crLf;
            endingKnown = true;
        }
        m_lines.push_back(MakeLine(std::string(text.substr(pos, end - pos)), crLf));
        pos = nl + 1;
    }
}

std::string CProfileFile::GetText() const {
    std::string text;
    size_t size = 0;
    // Two bytes per line cover the longer ending, so the text is built without reallocation.
    for (const SLine& line : m_lines)
        size += line.m_strText.size() + 2;
    text.reserve(size);
    for (const SLine& line : m_lines) {
        text += line.m_strText;
        text += line.m_bCrLf ? "\r\n" : "\n";
    }
    return text;
}

bool CProfileFile::Load(const std::string& strPath) {
    // Cleared before anything can fail, so a failed Load leaves an empty profile and not the
    // previous file's lines.
    m_lines.clear();
    m_bCrLf = false;
    m_nLastError = 0;
    // O_NONBLOCK keeps the open from hanging on a FIFO nobody writes to; the file type check below
    // then turns it away.
    const UniqueFd fd(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsValid()) {
        // A missing file counts as an empty one and not as an error, which lets WriteProfileString
        // create it.
        if (errno == ENOENT)
            return true;
        m_nLastError = errno;
        return false;
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer is about the very file that is read
    // below.
    if (::fstat(fd.Get(), &st) != 0) {
        m_nLastError = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        m_nLastError = S_ISDIR(st.st_mode) ? EISDIR : (S_ISREG(st.st_mode) ? EFBIG : EINVAL);
        return false;
    }
    std::string data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_nLastError = errno;
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > kMaxFileSize) { // grew while being read
            m_nLastError = EFBIG;
            return false;
        }
    }
    Parse(data);
    return true;
}

bool CProfileFile::Save(const std::string& strPath) {
    m_nLastError = 0;
    if (strPath.empty()) {
        m_nLastError = ENOENT;
        return false;
    }
    // Replace the file a link names, not the link.
    std::string target = strPath;
    struct stat lst {};
    if (::lstat(strPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(strPath.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    struct stat old {};
    // Remembered for later: an existing file passes its permission bits on to the replacement,
    // while a new one gets 0666 less the umask.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // The rename below needs only the directory's permission, so a file the
    // user made read-only would be replaced all the same: its own write
    // permission is asked first. For root every file passes access(), so a
    // file without any write permission bit counts as read-only there too.
    if (existed && S_ISREG(old.st_mode)) {
        // AT_EACCESS tests the effective user, the one an actual open for writing would go by.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            m_nLastError = errno;
            return false;
        }
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            m_nLastError = EACCES;
            return false;
        }
    }

    static std::atomic<unsigned> s_nCounter{0};
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.IsValid(); ++attempt) {
        // The temporary file lies beside the target, so the rename stays within one directory.
        // Process id and counter keep processes and threads apart, and O_EXCL makes a name left
        // over from earlier fail with EEXIST, after which the next number is tried.
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(s_nCounter.fetch_add(1, std::memory_order_relaxed));
        fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.IsValid() && errno != EEXIST) {
            m_nLastError = errno;
            return false;
        }
    }
    if (!fd.IsValid()) {
        m_nLastError = EEXIST;
        return false;
    }
    bool ok = WriteAll(fd.Get(), GetText());
    // Done before the rename, so the file never appears under its real name with other
    // permissions. The mask 07777 drops the file type bits from st_mode.
    if (ok && existed)
        ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
    // The contents must reach the disk before the rename does; otherwise a crash could leave the
    // real name on an incomplete file.
    if (ok)
        ok = ::fsync(fd.Get()) == 0;
    // Saved at once, since closing the file may change errno.
    if (!ok)
        m_nLastError = errno;
    // Close stands first so that it runs even after a failure; its own error is taken only if
    // nothing failed before it.
    if (!fd.Close() && ok) {
        m_nLastError = errno;
        ok = false;
    }
    // Swaps the files in one step: other programs see either the old contents or the new, never a
    // part. Up to here a failure leaves the old file untouched.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        m_nLastError = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here changes nothing for the
    // running program, so it is not reported.
    const UniqueFd dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsValid())
        ::fsync(dir.Get());
    return true;
}

size_t CProfileFile::FindSection(std::string_view section) const {
    const std::string_view name = Trim(section);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The first section of that name wins, so keys under a second header with the same name
        // are not found.
        if (m_lines[i].m_eKind == ELineKind::Section && EqualNoCase(m_lines[i].m_strName, name))
            return i;
    }
    return std::string::npos;
}

size_t CProfileFile::FindKey(size_t header, std::string_view key, size_t* lastKey) const {
    const std::string_view name = Trim(key);
    // Starts at the header, so a section without keys reports the header itself as the place to
    // insert after. Comments and blank lines do not move it.
    size_t last = header;
    for (size_t i = header + 1; i < m_lines.size(); ++i) {
        const SLine& line = m_lines[i];
        if (line.m_eKind == ELineKind::Section)
            break;
        if (line.m_eKind != ELineKind::Key)
            continue;
        if (EqualNoCase(line.m_strName, name))
            return i;
        last = i;
    }
    if (lastKey)
        *lastKey = last;
    return std::string::npos;
}

bool CProfileFile::FindValue(std::string_view section, std::string_view key,
                             std::string& value) const {
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t index = FindKey(header, key, nullptr);
    if (index == std::string::npos)
        return false;
    value = m_lines[index].m_strValue;
    return true;
}

std::string CProfileFile::GetString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize) const {
    std::string value;
    if (!FindValue(section, key, value)) {
        // A default loses its trailing blanks but keeps its quotes, unlike a stored value, which
        // goes through Unquote.
        while (!defaultValue.empty() && IsBlank(defaultValue.back()))
            defaultValue.remove_suffix(1);
        return CutToBuffer(defaultValue, bufferSize);
    }
    return CutToBuffer(Unquote(value), bufferSize);
}

int CProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::string value;
    if (!FindValue(section, key, value))
        return defaultValue;
    // Windows reads the value as a string first and takes the default when
    // that string is empty; only a non-empty value goes through the number
    // rule, so "abc" gives 0 while "" gives the default.
    const std::string_view text = Unquote(value);
    if (text.empty())
        return defaultValue;
    return ParseProfileInt(text);
}

bool CProfileFile::SetString(std::string_view section, std::string_view key,
                             std::string_view value) {
    // These names would read back differently: a key \"a=b\" would return as key \"a\", and a ']'
    // could end the section name early.
    if (!ValidName(section) || !ValidName(key) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos)
        return false;
    const std::string_view keyName = Trim(key);
    // ValidName has ensured that something is left after trimming, so front() is valid. A leading
    // ';' would turn the line into a comment, and '[' could make it a header.
    if (keyName.front() == ';' || keyName.front() == '[')
        return false;
    // Only the part before a line break or NUL is stored, so a value cannot add lines of its own:
    // \"a\\nb\" is kept as \"a\".
    const size_t stop = value.find_first_of(std::string_view("\r\n\0", 3));
    if (stop != std::string_view::npos)
        value = value.substr(0, stop);

    const size_t header = FindSection(section);
    if (header == std::string::npos) {
        // One blank line sets the new section off from the text before it, unless the file is
        // empty or already ends in a blank line.
        if (!m_lines.empty() && !Trim(m_lines.back().m_strText).empty())
            m_lines.push_back(MakeLine(std::string(), m_bCrLf));
        m_lines.push_back(MakeLine("[" + std::string(Trim(section)) + "]", m_bCrLf));
        m_lines.push_back(MakeLine(std::string(keyName) + "=" + std::string(value), m_bCrLf));
        return true;
    }
    size_t lastKey = header;
    const size_t index = FindKey(header, key, &lastKey);
    if (index != std::string::npos) {
        SLine& line = m_lines[index];
        // A line that already holds this value keeps its hand-made spacing.
        if (line.m_strValue != value)
            line = MakeLine(line.m_strName + "=" + std::string(value), line.m_bCrLf);
        return true;
    }
    // Goes right after the section's last key and before any blank lines that follow. With the
    // header at 3, keys at 4 and 5 and a blank at 6, the new line takes 6 and the blank moves to
    // 7.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1,
                   MakeLine(std::string(keyName) + "=" + std::string(value), m_bCrLf));
    return true;
}

std::string ReadProfileString(const std::string& strPath, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              size_t bufferSize) {
    CProfileFile file;
    file.Load(strPath); // an unreadable file reads as empty: the default
    return file.GetString(section, key, defaultValue, bufferSize);
}

int ReadProfileInt(const std::string& strPath, std::string_view section, std::string_view key,
                   int defaultValue) {
    CProfileFile file;
    file.Load(strPath);
    return file.GetInt(section, key, defaultValue);
}

bool WriteProfileString(const std::string& strPath, std::string_view section, std::string_view key,
                        std::string_view value) {
    CProfileFile file;
    // Stopping here protects the file: saving after a failed Load would replace its contents with
    // this single key.
    if (!file.Load(strPath))
        return false;
    // Save runs only if SetString accepted the names, so a refused name leaves the file as it is.
    return file.SetString(section, key, value) && file.Save(strPath);
}
