#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An INI ("private profile") file held in memory: load once, read and change
// any number of keys, save once. Reads behave like the Windows profile
// functions, so a settings file edited there or here reads the same:
//
// - Sections and keys match without regard to case (Windows-1252 letters).
//   The first section of a name and its first key of a name count.
// - Lines are "[section]" (blanks around the name and the line tolerated),
//   "key=value" (blanks around key and value dropped), comments starting
//   with ';', and anything else, which is kept but never matched.
// - A value enclosed in matching single or double quotes loses them.
// - Values are bytes (Windows-1252); nothing is re-encoded. A NUL byte ends
//   a value as it would end the C string Windows hands out.
//
// Writes keep the file as it was written by hand: a changed key is rewritten
// in its own line, a new key goes after the last key line of its section, a
// new section goes at the end of the file, and every other line (comments,
// blank lines, unknown lines) stays where it was. Line endings are kept per
// line; new lines take the ending of the file's first line, LF in a new file.
// A file without a final line break gains one on save.
class CProfileFile {
  public:
    // The buffer the Windows calls are given here; a value comes back cut to
    // one byte less.
    static constexpr size_t kStringBufferSize = 128;
    // A settings file is small; anything larger is refused rather than read.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    // Reads the file. A file that does not exist gives an empty document and
    // succeeds; any other failure leaves an empty document, keeps errno in
    // GetLastError() and returns false, so the caller does not overwrite a
    // file it could not read.
    bool Load(const std::string& strPath);

    // Replaces the document by this text (the file's bytes).
    void Parse(std::string_view text);

    // The document as it would be written.
    std::string GetText() const;

    // Writes the document to a temporary file beside the target, flushes it
    // to disk and renames it over the target, so a crash leaves either the
    // old or the new file, never half of one. A symbolic link is followed and
    // the file it names is replaced; the old file's permissions are kept.
    // A file without write permission (chmod 444, also for root) is not
    // replaced. Returns false (errno in GetLastError()) and leaves the old
    // file as it was and no temporary file behind when it fails, for example
    // in a missing directory or on a full disk.
    bool Save(const std::string& strPath);

    // The trimmed value as written, without quote or NUL handling; false when
    // the key is missing.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;

    // GetPrivateProfileString: the value, or the default (trailing blanks
    // dropped) when the key is missing, cut to bufferSize - 1 bytes.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue,
                          size_t bufferSize = kStringBufferSize) const;

    // GetPrivateProfileInt: the default when the key is missing or its value
    // is empty, otherwise ParseProfileInt of the value.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // WritePrivateProfileString. The value ends at its first line break or
    // NUL byte, which could not be stored in one line. Returns false for a
    // section or key name that cannot be written as a line of its own kind
    // (empty, line breaks, NUL, ']' in a section, '=' in a key, a key
    // starting with ';' or '[').
    bool SetString(std::string_view section, std::string_view key, std::string_view value);

    int GetLastError() const { return m_nLastError; }
    bool UsesCrLf() const { return m_bCrLf; }

  private:
    enum class ELineKind { Other, Section, Key };
    struct SLine {
        std::string m_strText; // without its line ending
        bool m_bCrLf;
        ELineKind m_eKind;
        std::string m_strName;  // section or key name, trimmed
        std::string m_strValue; // key value, trimmed
    };

    static SLine MakeLine(std::string text, bool crLf);
    // Index of the section's header line, or npos.
    size_t FindSection(std::string_view section) const;
    // Index of the key's line in the section starting at header, or npos;
    // lastKey gets the last key line of that section (the header if none).
    size_t FindKey(size_t header, std::string_view key, size_t* lastKey) const;

    std::vector<SLine> m_lines;
    bool m_bCrLf = false;
    int m_nLastError = 0;
};

// The number rule of GetPrivateProfileInt (RtlCharToInteger with base 0):
// leading blanks and control characters skipped, one optional '+' or '-',
// then a lower-case prefix "0x" (hex), "0o" (octal) or "0b" (binary), else
// decimal; digits are taken up to the first character that is not a digit of
// the base. No digits give 0. The value wraps modulo 2^32 and is read as a
// 32-bit signed number, so "4294967295" is -1 and "-1" is -1.
int ParseProfileInt(std::string_view text);

// One-shot helpers for readers that want a single key, for example the port
// layer looking up its device in section "Geraete" of the settings file.
// Each call reads the file once; use CProfileFile for more than one key.
std::string ReadProfileString(const std::string& strPath, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              size_t bufferSize = CProfileFile::kStringBufferSize);
int ReadProfileInt(const std::string& strPath, std::string_view section, std::string_view key,
                   int defaultValue);
// Reads, changes one key and saves. False when the file could not be read
// (other than missing), the names are not valid or the save failed.
bool WriteProfileString(const std::string& strPath, std::string_view section, std::string_view key,
                        std::string_view value);
