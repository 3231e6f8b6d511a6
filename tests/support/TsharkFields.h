// What the tests ask tshark for when they read Vomar's pcapng: the user link
// type decoded as Modbus RTU, chosen fields, one line per packet.
#pragma once
#include <sstream>
#include <string>
#include <vector>

// Decodes USER0 as Modbus RTU with the CRC checked, as the README's
// one-step setting does.
inline const std::vector<std::string> kTsharkModbusOptions{
    "-o", R"x(uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0","")x", "-o",
    "mbrtu.crc_verification:TRUE"};

// "-T fields" with these fields, split by '|'.
inline std::vector<std::string> TsharkFieldArgs(const std::vector<std::string>& fields) {
    std::vector<std::string> args{"-T", "fields", "-E", "separator=|"};
    for (const auto& field : fields) {
        args.push_back("-e");
        args.push_back(field);
    }
    return args;
}

inline std::vector<std::string> TsharkLines(const std::string& strText) {
    std::vector<std::string> lines;
    std::stringstream in(strText);
    for (std::string strLine; std::getline(in, strLine);)
        lines.push_back(strLine);
    return lines;
}
