/*
 * Gives every test fresh pseudo-terminals and a temporary settings file that maps port numbers to
 * them. SetUp points the shared device map at that file, and TearDown takes it out of use before
 * deleting it.
 */
#pragma once
#include "platform/CSerialDeviceMap.h"
#include "tests/serial/PtyPair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

// Ports 3 and 12 on pseudo-terminals, named in section "Geraete" of a
// settings file of the test's own.
class DeviceMapFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-serial-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_strDir = dir;
        m_strIni = m_strDir + "/VOMAR.INI";
        for (int port : {3, 12}) {
            m_ptys[port] = std::make_unique<CPtyPair>();
            ASSERT_TRUE(m_ptys[port]->Ok());
        }
        std::ofstream f(m_strIni);
        f << "[Geraete]\nCOM3=" << m_ptys[3]->SlavePath() << "\nCOM12=" << m_ptys[12]->SlavePath()
          << "\nCOM4=" << m_strDir << "/no-such-device\n";
        // Closing flushes the text to disk, so a lookup through the map finds the whole section.
        f.close();
        SetSerialDeviceMapFile(m_strIni);
    }
    void TearDown() override {
        SetSerialDeviceMapFile("");
        std::remove(m_strIni.c_str());
        ::rmdir(m_strDir.c_str());
    }
    // Takes 3 or 12 only; operator[] would add a null entry for another number.
    CPtyPair& Pty(int port) { return *m_ptys[port]; }

    std::string m_strDir;
    std::string m_strIni;
    std::map<int, std::unique_ptr<CPtyPair>> m_ptys;
};
