/*
 * Translates the settings into the serial line and the frame options, whose gap is worked out from
 * that line.
 */
#include "core/FrameSettings.h"

SerialLineParams LineParamsFromSettings(const CSettings& settings) {
    SerialLineParams params;
    // Without the test a negative rate would turn into a huge unsigned one.
    params.nBaud = settings.m_nBaudRate > 0 ? static_cast<uint32_t>(settings.m_nBaudRate) : 0;
    params.cParity = settings.m_cParity;
    params.nDataBits = settings.m_nDataBits;
    params.nStopBits = settings.m_nStopBits;
    return params;
}

FrameOptions FrameOptionsFromSettings(const CSettings& settings, int64_t llFrequency) {
    FrameOptions options;
    options.llGapNs = FrameGapNs(LineParamsFromSettings(settings), settings.m_nFrameGap);
    options.eProtocol = FrameProtocolFromSetting(settings.m_strProtocol);
    options.llFrequency = llFrequency;
    return options;
}
