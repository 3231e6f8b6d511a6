#pragma once
// The demo's Modbus RTU dialogue, cycle by cycle: the master's request for
// three holding registers of unit 1, how long the slave thinks, and its
// answer. Every tenth request asks for a missing register, which the slave
// answers with exception 2. The same seed gives the same dialogue, so tests
// can rebuild what the simulator sends.
#include <cstdint>
#include <vector>

inline void AppendModbusCrc(std::vector<uint8_t>& frame) {
    uint16_t crc = 0xFFFF;
    for (const uint8_t b : frame) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<uint16_t>(crc >> 1);
    }
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

struct DemoCycle {
    std::vector<uint8_t> request;
    int nThinkMs = 0; // the slave thinks 4 to 15 ms before it answers
    std::vector<uint8_t> answer;
};

class CDemoDialogue {
  public:
    DemoCycle Next() {
        DemoCycle cycle;
        const bool bad = m_nCycle++ % 10 == 9; // now and then a missing register
        cycle.request = {0x01, 0x03, static_cast<uint8_t>(bad ? 0x01 : 0x00), 0x00, 0x00, 0x03};
        AppendModbusCrc(cycle.request);
        cycle.nThinkMs = Random(4, 15);
        if (bad) {
            cycle.answer = {0x01, 0x83, 0x02};
        } else {
            const int temperature = 215 + Random(-8, 8); // tenths of a degree
            const int pressure = 1013 + Random(-3, 3);
            ++m_nCounter;
            cycle.answer = {0x01,
                            0x03,
                            0x06,
                            static_cast<uint8_t>(temperature >> 8),
                            static_cast<uint8_t>(temperature),
                            static_cast<uint8_t>(pressure >> 8),
                            static_cast<uint8_t>(pressure),
                            static_cast<uint8_t>(m_nCounter >> 8),
                            static_cast<uint8_t>(m_nCounter)};
        }
        AppendModbusCrc(cycle.answer);
        return cycle;
    }

  private:
    int Random(int lo, int hi) {
        m_nSeed = m_nSeed * 1103515245u + 12345u;
        return lo + static_cast<int>((m_nSeed >> 16) % static_cast<unsigned>(hi - lo + 1));
    }

    unsigned m_nSeed = 12345;
    uint16_t m_nCounter = 0;
    long m_nCycle = 0;
};
