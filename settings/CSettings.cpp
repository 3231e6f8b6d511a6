#include "settings/CSettings.h"

#include "platform/CProfileFile.h"
#include "platform/FilePath.h"
#include "platform/SerialLineParams.h"
#include "settings/SettingsPath.h"

#include <type_traits>
#include <variant>

namespace {

using StringMember = std::string CSettings::*;
using IntMember = int CSettings::*;
using TimeBaseMember = int8_t CSettings::*;
using ParityMember = char CSettings::*;
using Member = std::variant<StringMember, IntMember, TimeBaseMember, ParityMember>;

struct SKey {
    const char* pszSection;
    const char* pszKey;
    Member member;
    const char* pszDefault; // string and parity keys
    int nDefault;           // integer keys
};

constexpr const char* kGeneral = "Allgemeine Einstellungen";
constexpr const char* kPort = CSettings::kLineSection;
constexpr const char* kBuffer = "PufferParameter";
constexpr const char* kTrigger = "TriggerParameter";
constexpr const char* kLogging = "AutoLogging";
constexpr const char* kFrames = "Rahmen";

// The order in which keys are read and written, and so the order of a new
// file. In "AutoLogging" the trigger flag comes before the enable flag.
const SKey kKeys[] = {
    {kGeneral, "Sprache", &CSettings::m_strLanguage, "Deutsch", 0},
    {kGeneral, "Anzeige", &CSettings::m_strDisplay, "Hexadezimal", 0},
    {kGeneral, "Stop-Modus", &CSettings::m_nStopMode, nullptr, 0},
    {kGeneral, "Darstellung", &CSettings::m_strLayout, "Horizontal", 0},
    {kGeneral, "Zeitbasis", &CSettings::m_nTimeBase, nullptr, 6},
    {kGeneral, "Datenanzeige", &CSettings::m_nDataDisplay, nullptr, 1},
    {kGeneral, "Anzeige nach Millisekunden", &CSettings::m_nRefreshMs, nullptr, 500},
    {kGeneral, "Anzeige nach empfangenen Zeichen", &CSettings::m_nRefreshChars, nullptr, 500},
    {kPort, "BaudRate", &CSettings::m_nBaudRate, nullptr, 1200},
    {kPort, "DatenBits", &CSettings::m_nDataBits, nullptr, 8},
    {kPort, "StopBits", &CSettings::m_nStopBits, nullptr, 1},
    {kPort, "Paritaet", &CSettings::m_cParity, "N", 0},
    {kPort, "RTS", &CSettings::m_nRts, nullptr, 1},
    {kPort, "DTR", &CSettings::m_nDtr, nullptr, 0},
    {kPort, "Erste Schnittstelle", &CSettings::m_nFirstPort, nullptr, 1},
    {kPort, "Zweite Schnittstelle", &CSettings::m_nSecondPort, nullptr, 2},
    {kBuffer, "MaxPuffer", &CSettings::m_nMaxBuffer, nullptr, 65535},
    {kTrigger, "StartSequenz", &CSettings::m_strStartSeq, "", 0},
    {kTrigger, "StopSequenz", &CSettings::m_strStopSeq, "", 0},
    {kTrigger, "TriggerungEnabled", &CSettings::m_bTriggerEnabled, nullptr, 0},
    {kTrigger, "TriggerSchnittstelle", &CSettings::m_nTriggerPort, nullptr, 0},
    {kLogging, "OnBufferOverflow", &CSettings::m_bLogOnOverflow, nullptr, 0},
    {kLogging, "OnTriggerEvent", &CSettings::m_bLogOnTrigger, nullptr, 0},
    {kLogging, "LoggingEnable", &CSettings::m_bLoggingEnable, nullptr, 0},
    {kLogging, "FileName", &CSettings::m_strLogFile, "VomarLog.Txt", 0},
    {kFrames, "Pause", &CSettings::m_nFrameGap, nullptr, 0},
    {kFrames, "Protokoll", &CSettings::m_strProtocol, "Keines", 0},
};

} // namespace

CSettings::CSettings() : m_strPath(DefaultSettingsPath()) {}

CSettings::CSettings(std::string strPath) : m_strPath(std::move(strPath)) {}

CSettings::~CSettings() = default;

bool CSettings::Load() {
    CProfileFile file;
    // Unreadable or missing: every key takes its default.
    const bool bRead = file.Load(m_strPath);
    m_nLastError = bRead ? 0 : file.GetLastError();
    for (const SKey& key : kKeys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    this->*member = file.GetString(key.pszSection, key.pszKey, key.pszDefault);
                } else if constexpr (std::is_same_v<T, char>) {
                    const std::string value =
                        file.GetString(key.pszSection, key.pszKey, key.pszDefault);
                    this->*member = value.empty() ? '\0' : value.front();
                } else {
                    // The time base keeps only the low 8 bits of what is read.
                    this->*member =
                        static_cast<T>(file.GetInt(key.pszSection, key.pszKey, key.nDefault));
                }
            },
            key.member);
    }
    m_devices.Load(file);
    return bRead;
}

void CSettings::Save() {
    CProfileFile file;
    // Read what is there now, so keys and sections others keep in the file
    // (devices above COM4, hand-written comments) survive; a file that exists
    // but cannot be read is not overwritten. The user's configuration folder
    // appears with the first save.
    if (!CreateConfigSettingsFolder(m_strPath) || !file.Load(m_strPath))
        return;
    for (const SKey& key : kKeys) {
        std::string text = std::visit(
            [&](auto member) -> std::string {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    return this->*member;
                else if constexpr (std::is_same_v<T, char>)
                    return this->*member == '\0' ? std::string() : std::string(1, this->*member);
                else // int8_t is sign-extended, so 200 read as -56 is written -56
                    return std::to_string(static_cast<int>(this->*member));
            },
            key.member);
        file.SetString(key.pszSection, key.pszKey, text);
    }
    m_devices.Store(file);
    file.Save(m_strPath);
}

std::string CSettings::GetLogFilePath() const {
    if (m_strLogFile.empty() || m_strLogFile.front() == '/')
        return m_strLogFile;
    return SiblingPath(m_strPath, m_strLogFile);
}

std::string CSettings::FindBadLineSetting() const {
    // Each value alone through the port's own parser, so this check takes
    // exactly what an open takes.
    const std::string strParity = m_cParity == '\0' ? std::string() : std::string(1, m_cParity);
    const struct {
        const char* pszKey;
        const char* pszWord;
        std::string strValue;
    } settings[] = {
        {"BaudRate", "baud", std::to_string(m_nBaudRate)},
        {"DatenBits", "data", std::to_string(m_nDataBits)},
        {"StopBits", "stop", std::to_string(m_nStopBits)},
        {"Paritaet", "parity", strParity},
    };
    for (const auto& setting : settings) {
        SerialLineParams params;
        if (!ParseSerialDefinition(std::string(setting.pszWord) + "=" + setting.strValue, params))
            return std::string(setting.pszKey) + "=" + setting.strValue;
    }
    return {};
}
