// What the capture tells the user about its ports: a port that failed to
// open (device, the system's reason, a hint) and a device that went away.
#include "CaptureFixture.h"
#include "core/MessageText.h"
#include "core/PortFailureReport.h"
#include "platform/CSerialDeviceMap.h"
#include "records/ValueCodes.h"
#include "serial/ComPort.h"
#include "tests/serial/PtyLink.h"

#include <cerrno>
#include <sys/stat.h>

// Drives the capture's port messages from the bare text helpers up to real pseudo-terminals. Apart
// from the first test, which calls the helpers directly, each test creates a controller through
// the fixture and compares what the fake host gathered in m_texts, some also what went to stderr.
// Where ports are opened, the order is Create, set the ID_CAPTURE_STOP check, then
// UpdateCaptureState, which acts on that check. The map from COM names to devices is set by a free
// function and not held by the fixture, so a test that sets it must do so before any port opens
// and sets it again at its end.
TEST(PortFailureReport, HintsAndArgumentsOfModuleTexts) {
    const struct {
        uint32_t nError;
        // 0 means that no hint goes with the error; the message then ends with the system's
        // reason.
        int nHint;
    } hints[] = {{EACCES, IDS_HINT_DIALOUT},
                 {EPERM, IDS_HINT_DIALOUT},
                 {EBUSY, IDS_HINT_PORT_BUSY},
                 {ENOENT, 0},
                 {EIO, 0},
                 {ComPort::ERROR_LINE_NOT_TAKEN, 0}};
    for (const auto& c : hints)
        EXPECT_EQ(OpenFailureHint(c.nError), c.nHint) << c.nError;

    const std::vector<std::string> args = {"COM3", "/dev/ttyUSB0"};
    EXPECT_EQ(FillArguments("%1 (%2) is gone", args), "COM3 (/dev/ttyUSB0) is gone");
    // The number picks the argument, not its place in the text, and one argument may be used
    // twice.
    EXPECT_EQ(FillArguments("%2, %1, %2", args), "/dev/ttyUSB0, COM3, /dev/ttyUSB0");
    // With two arguments %3 has nothing to take, so it stays as written, like %s, %d and the
    // single % that ends the text. Only %% changes, to one percent sign.
    EXPECT_EQ(FillArguments("100%% %3 %s %d %", args), "100% %3 %s %d %")
        << "a module's stray placeholders stay text";
    // %1 becomes the text %2 and the last % stays, which gives %2%. A second pass over the result
    // would take that %2 for a placeholder.
    EXPECT_EQ(FillArguments("%1%", {"%2"}), "%2%") << "arguments are not read again";
}

TEST_F(CaptureFixture, OpenFailuresNameTheDeviceTheReasonAndAHint) {
    // COM201 is a pseudo-terminal another program holds, COM202 a device
    // that is not there.
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const std::string strIni = (m_dir / "DEVICES.INI").string();
    const std::string strMissing = (m_dir / "ttyUSB9").string();
    std::ofstream(strIni) << "[Geraete]\nCOM201=" << pty.SlavePath() << "\nCOM202=" << strMissing
                          << "\n";
    SetSerialDeviceMapFile(strIni);
    ComPort other;
    // The test itself holds COM201, so the capture's own attempt finds the device busy. The name
    // is looked up in the map, which is why the map is set first.
    ASSERT_TRUE(other.Open("COM201:9600,N,8,1"));

    Create();
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    ::testing::internal::CaptureStderr();
    m_pCapture->UpdateCaptureState();
    // This call also ends the capturing. GoogleTest allows one stderr capture at a time, so each
    // CaptureStderr needs its GetCapturedStderr before the next one starts.
    const std::string strErr = ::testing::internal::GetCapturedStderr();
    // The first port's failure does not keep the second from being tried, and the messages come in
    // port order. The second has no hint part because ENOENT has none.
    EXPECT_EQ(m_host.m_texts,
              (std::vector<std::string>{m_host.LoadString(IDS_FIRST_PORT_OPEN_FAILED) + "\n\n" +
                                            pty.SlavePath() + ": Device or resource busy\n\n" +
                                            m_host.LoadString(IDS_HINT_PORT_BUSY),
                                        m_host.LoadString(IDS_SECOND_PORT_OPEN_FAILED) + "\n\n" +
                                            strMissing + ": No such file or directory"}));
    EXPECT_EQ(strErr, "vomar: COM201: " + pty.SlavePath() +
                          ": Device or resource busy\nvomar: COM202: " + strMissing +
                          ": No such file or directory\n")
        << "one line per failure";

    // No right to the device: the dialout hint (only where rights count).
    m_host.m_texts.clear();
    // Stopping first makes the next start a fresh attempt on both ports. COM201 is released
    // meanwhile, so only COM202 can fail then.
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    m_pCapture->UpdateCaptureState();
    other.Close();
    // Root opens a file whatever its mode bits say, so the refusal cannot be produced under that
    // user.
    if (::geteuid() != 0) {
        std::ofstream(strMissing) << "";
        // An ordinary file is enough here: the open is refused for its mode before it matters
        // whether a terminal lies behind the name.
        ASSERT_EQ(::chmod(strMissing.c_str(), 0), 0);
        m_host.m_checked[ID_CAPTURE_STOP] = false;
        ::testing::internal::CaptureStderr();
        m_pCapture->UpdateCaptureState();
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(m_host.m_texts.size(), 1u);
        EXPECT_EQ(m_host.m_texts[0], m_host.LoadString(IDS_SECOND_PORT_OPEN_FAILED) + "\n\n" +
                                         strMissing + ": Permission denied\n\n" +
                                         m_host.LoadString(IDS_HINT_DIALOUT));
    }
    SetSerialDeviceMapFile("");
}

TEST_F(CaptureFixture, AVanishedDeviceIsToldOnceWithoutStackingBoxes) {
    Create();
    // While the first box is open, the other port's device goes too, twice
    // reported: it gets one box of its own once the first is closed.
    m_host.m_onMessageText = [&](const std::string& strText) {
        // Only the first box posts these records. Without the condition the box for COM202 would
        // post them again and the count of four below would not hold.
        if (strText.find("COM201") != std::string::npos)
            m_pCapture->PostReceivedChars(
                {{202, VALUE_IO_ERROR, 1}, {202, 'x', 2}, {202, VALUE_IO_ERROR, 3}});
        // Pumping inside the callback acts as a modal box that keeps the message loop running, so
        // the posted records are taken in while the first box is still open.
        m_host.Pump();
    };
    ::testing::internal::CaptureStderr();
    Feed(201, VALUE_IO_ERROR);
    const std::string strErr = ::testing::internal::GetCapturedStderr();
    // No map entry names these ports, so the device number is the COM number less one: 201 gives
    // ttyS200.
    EXPECT_EQ(m_host.m_texts, (std::vector<std::string>{"COM201 (/dev/ttyS200) is gone",
                                                        "COM202 (/dev/ttyS201) is gone"}));
    EXPECT_EQ(m_host.m_nMostOpenBoxes, 1);
    EXPECT_EQ(strErr, "vomar: COM201: /dev/ttyS200: the device went away\n"
                      "vomar: COM202: /dev/ttyS201: the device went away\n");
    // Every item is a record all the same.
    ASSERT_EQ(m_pCapture->GetCount(), 4);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, VALUE_IO_ERROR);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].port, 201);
    // Index 0 is COM201's loss; 1 to 3 are COM202's loss, its 'x' and its second loss. The
    // repeated loss is stored although it brought no second box.
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[3].value, VALUE_IO_ERROR);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[3].port, 202);
}

TEST_F(CaptureFixture, AVanishedDeviceComesBackIntoTheSameRun) {
    // The first port's device behind a link, pulled out and plugged in
    // again while capturing; the real reader does the rest.
    CPtyLink link((m_dir / "ttyV1").string());
    ASSERT_TRUE(link.Plug());
    const std::string strIni = (m_dir / "DEVICES.INI").string();
    std::ofstream(strIni) << "[Geraete]\nCOM201=" << link.Path() << "\n";
    SetSerialDeviceMapFile(strIni);
    Create([](CSettings& s) { s.m_nBaudRate = 57600; });
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    // The test moves the clock by hand. It has to stand at 5000 before the capture starts, since
    // the record times checked below count from there.
    m_pCapture->m_llNow = 5000;
    ::testing::internal::CaptureStderr();
    m_pCapture->UpdateCaptureState(); // COM202 is missing: one message
    ASSERT_EQ(m_host.m_texts.size(), 1u);
    const int64_t llStart = State().m_llCaptureStart;

    auto storedValues = [&] {
        std::vector<int> values;
        for (int i = 0; i < m_pCapture->GetCount(); ++i)
            values.push_back(m_pCapture->GetCurrentBuffer()[i].value);
        return values;
    };
    // The clock moves before the byte is written, so the record gets the new time however soon the
    // reader takes it in.
    m_pCapture->m_llNow = 6000;
    ASSERT_TRUE(link.Pty().Write("a"));
    ASSERT_TRUE(m_host.PumpUntil([&] { return m_pCapture->GetCount() == 1; }));
    m_pCapture->m_llNow = 7000;
    link.Unplug();
    // The first text is the one about COM202 from the start, so the loss of COM201 is the second.
    ASSERT_TRUE(m_host.PumpUntil([&] { return m_host.m_texts.size() == 2; }));
    EXPECT_EQ(m_host.m_texts[1], "COM201 (" + link.Path() + ") is gone");
    ASSERT_TRUE(link.Plug());
    m_pCapture->m_llNow = 8000;
    bool bBack = false;
    // A byte written before the reader has the device open again may not arrive, so the write is
    // repeated, up to 50 times with 200 ms each, about ten seconds. Several b's may be stored in
    // the end, hence the check for at least three values.
    for (int k = 0; k < 50 && !bBack; ++k) {
        ASSERT_TRUE(link.Pty().Write("b"));
        // 'a' and the loss record make two; the third is the first byte after the return.
        bBack = m_host.PumpUntil([&] { return m_pCapture->GetCount() > 2; },
                                 std::chrono::milliseconds(200));
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bBack) << "the traffic resumes";
    const std::vector<int> values = storedValues();
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0], 'a');
    EXPECT_EQ(values[1], VALUE_IO_ERROR);
    EXPECT_EQ(values[2], 'b');
    // One run, one clock: no restart, and every time on its start.
    EXPECT_EQ(State().m_llCaptureStart, llStart);
    // 6000 less the start at 5000 gives 1000, and the loss at 7000 gives 2000. The b at 8000 gives
    // 3000; had the return begun a new run, its time would count from a later start.
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].sinceStart, 1000);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[1].sinceStart, 2000);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[2].sinceStart, 3000);
    EXPECT_EQ(m_host.m_texts.size(), 2u) << "nothing more to tell";
    m_pCapture->OnClose();
    SetSerialDeviceMapFile("");
}

TEST_F(CaptureFixture, LineSettingNoPortTakesIsNamedAndNoPortOpens) {
    // Each case spoils one setting and leaves the others as Create made them, so the message can
    // only come from the one named.
    const struct {
        std::function<void(CSettings&)> adjust;
        const char* pszNamed;
    } cases[] = {
        {[](CSettings& s) { s.m_nBaudRate = 0; }, "BaudRate=0"},
        {[](CSettings& s) { s.m_nDataBits = 99; }, "DatenBits=99"},
        {[](CSettings& s) { s.m_nStopBits = 7; }, "StopBits=7"},
        {[](CSettings& s) { s.m_cParity = 'Q'; }, "Paritaet=Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszNamed);
        Create(c.adjust);
        // The host outlives the controller that each case creates anew, so the texts of the case
        // before must go.
        m_host.m_texts.clear();
        m_host.m_checked[ID_CAPTURE_STOP] = false;
        ::testing::internal::CaptureStderr();
        m_pCapture->UpdateCaptureState();
        const std::string strErr = ::testing::internal::GetCapturedStderr();
        const std::string strPath = Settings().GetPath();
        const std::string strText = std::string(c.pszNamed) + " in [SchnittstellenParameter] of " +
                                    strPath + " is no line setting";
        // Both ports share the line settings, so there is one message for the two, while each
        // port's state carries the same text as its reason.
        EXPECT_EQ(m_host.m_texts, std::vector<std::string>{strText});
        EXPECT_EQ(strErr, "vomar: " + strPath + ": " + c.pszNamed +
                              " in section [SchnittstellenParameter] is not a line setting a "
                              "port takes\n");
        EXPECT_FALSE(m_pCapture->IsAnyPortOpen());
        for (int nInterface : {1, 2}) {
            const CPortState state = m_pCapture->GetPortState(nInterface);
            EXPECT_EQ(state.eState, CPortState::Failed);
            EXPECT_EQ(state.strReason, strText);
        }
        // Stopped, the ports are closed for that reason and no other.
        m_host.m_checked[ID_CAPTURE_STOP] = true;
        m_pCapture->UpdateCaptureState();
        EXPECT_EQ(m_pCapture->GetPortState(1).eState, CPortState::Closed);
    }
}

TEST_F(CaptureFixture, DevicePathOutsideAsciiOpensUnderItsUtf8Name) {
    // The settings file holds Windows-1252 ("Gerät" with the byte E4); the
    // file system names the link in UTF-8.
    CPtyLink first((m_dir / "Ger\xC3\xA4t-1").string());
    CPtyLink second((m_dir / "\xC2\xB5-2").string());
    ASSERT_TRUE(first.Plug() && second.Plug());
    const std::string strIni = (m_dir / "DEVICES.INI").string();
    // No link exists under these bytes, so the ports can open only if the name is converted on the
    // way to the file system.
    const std::string strFirst = (m_dir / "Ger\xE4t-1").string();
    const std::string strSecond = (m_dir / "\xB5-2").string();
    std::ofstream(strIni) << "[Geraete]\nCOM201=" << strFirst << "\nCOM202=" << strSecond << "\n";
    SetSerialDeviceMapFile(strIni);
    Create();
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->UpdateCaptureState();
    EXPECT_EQ(m_host.m_texts, std::vector<std::string>{});
    EXPECT_TRUE(m_pCapture->ArePortsOpen());
    // The device keeps the settings' own name in what the program shows.
    EXPECT_EQ(m_pCapture->GetPortState(1).strDevice, strFirst);
    EXPECT_EQ(m_pCapture->GetPortState(2).strDevice, strSecond);
    // A byte that arrives shows that the open port is the one behind this link, not just that some
    // open succeeded.
    ASSERT_TRUE(first.Pty().Write("a"));
    EXPECT_TRUE(m_host.PumpUntil([&] { return m_pCapture->GetCount() == 1; }));
    // The links are locals and are destroyed before the fixture, so the capture is stopped while
    // its devices are still there.
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    m_pCapture->UpdateCaptureState();
    SetSerialDeviceMapFile("");
}
