/*
 * Converts between settings values and frame options: protocol texts in both directions, and line
 * parameters into the silence that ends a frame. FrameGapNs takes a positive setting as it is and
 * otherwise falls back on AutoFrameGapNs, which scales with CharacterBits.
 */
#include "frames/FrameOptions.h"

#include <cctype>

namespace {

constexpr std::string_view kNone = "Keines";
constexpr std::string_view kModbusRtu = "Modbus RTU";

std::string_view Trim(std::string_view text) {
    // The cast matters: std::isspace is undefined for negative values, which bytes above 0x7F give
    // where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view FrameProtocolSettingText(EFrameProtocol eProtocol) {
    return eProtocol == EFrameProtocol::ModbusRtu ? kModbusRtu : kNone;
}

EFrameProtocol FrameProtocolFromSetting(std::string_view text) {
    return SameLetters(Trim(text), kModbusRtu) ? EFrameProtocol::ModbusRtu : EFrameProtocol::None;
}

int CharacterBits(const SerialLineParams& params) {
    const int nData = params.nDataBits >= 5 && params.nDataBits <= 8 ? params.nDataBits : 8;
    const int nStop = params.nStopBits == 2 ? 2 : 1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(params.cParity)));
    const int nParity = c == 'E' || c == 'O' || c == 'M' || c == 'S' ? 1 : 0;
    return 1 + nData + nParity + nStop;
}

int64_t AutoFrameGapNs(const SerialLineParams& params) {
    if (params.nBaud == 0 || params.nBaud > kFixedGapAboveBaud)
        return kFixedGapNs;
    // 3.5 characters: 7 half characters, rounded up to the nanosecond.
    const int64_t llHalfBits = 7LL * CharacterBits(params);
    // Doubling the divisor keeps the half characters in integers. At 9600 baud with 8 data bits,
    // no parity and 1 stop bit, 70 half bits over 19200 round up to 3645834 ns.
    const int64_t llDivisor = 2LL * params.nBaud;
    return (llHalfBits * 1'000'000'000 + llDivisor - 1) / llDivisor;
}

int64_t FrameGapNs(const SerialLineParams& params, int nSettingUs) {
    // Widened before the multiplication, as a 32-bit int would overflow above 2147483
    // microseconds.
    return nSettingUs > 0 ? static_cast<int64_t>(nSettingUs) * 1000 : AutoFrameGapNs(params);
}
