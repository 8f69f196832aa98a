// What the mixer tells of a bus's routes: the text beside each and the state its lamp shows, for
// a host name that does not resolve, no host name, a host name the scope does not use, Send off
// and a receive port held by another program; a nickname longer than a receiver takes; and the
// send row's latency. Loopback only; ports are taken free at run time.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Core/RefCountString.h"
#include "Platform/Sockets/Socket.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/PluginsFilters/NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace PluginsFilters
{
namespace
{

using namespace Testing;
using Mirren::Audio::DSP::Filters::CNetworkClientFilter;
using Mirren::Audio::DSP::Filters::CNetworkServerFilter;

constexpr int kRouteBlock = 256;
// Bus 1's rows: its parameters, its host name string and its output strings.
constexpr int kBusOne = CNetMixer::kFirstBusParam;
constexpr int kScopeOffset = 0;
constexpr int kRcvPortOffset = 6;
constexpr int kBusOneHostString = 10;
constexpr int kSendingToString = 0;
constexpr int kReceivingFromString = 1;
constexpr double kLocalMachine = 1.0;
constexpr double kNetwork = 2.0;
// The lamp's states.
constexpr double kOff = 0.0;
constexpr double kTrying = 1.0;
constexpr double kFault = 3.0;
// A name with an empty label cannot be put into a query: the resolver refuses it without asking a
// name server, so the test stays on this machine.
constexpr const char* kUnresolvableHost = "no..such..host";

class NetMixerRouteStateTest : public ::testing::Test
{
protected:
    NetMixerRouteStateTest()
    {
        driver.Initialize(4, 4, kRouteBlock);
        driver.SetParam(CNetMixer::kBussesParam, 2.0);
    }

    void SetString(int index, const char* text)
    {
        auto& next = driver.GetVariations().GetNextSet();
        auto* item = Mirren::Core::MTRefCountString::Create(text);
        next.GetStringsValues().SetAt(index, item);
        item->Release();
        next.GetDirty(Mirren::Audio::DSP::kInputKindStrings).GetAt(index).SetDirty();
    }

    // The text and the lamp state of bus 1's sending (or receiving) side, read as the host's
    // reading thread reads them.
    [[nodiscard]] std::string Text(int outputString)
    {
        mixer.UpdateOutputObjects();
        mixer.DispatchOutputUpdate();
        return mixer.GetOutputStringsValues().GetAt(outputString);
    }
    [[nodiscard]] double Lamp(bool isReceiving)
    {
        mixer.UpdateOutputObjects();
        mixer.DispatchOutputUpdate();
        return mixer.GetSecondOutputParamsValues().GetAt(CNetMixer::kFirstRouteStateOutput +
                                                         (isReceiving ? 1 : 0));
    }

    // Blocks until bus 1's side shows text with lamp, bounded.
    [[nodiscard]] bool ShowsWithin(int outputString, const std::string& text, double lamp)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            driver.Process(kRouteBlock);
            if (Text(outputString) == text && Lamp(outputString == kReceivingFromString) == lamp)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    Mirren::Testing::CEffectTestDriver driver{mixer};
};

// Over the network, a host name that does not resolve says so with the fault lamp instead of
// connecting for ever; no host name says that, also with the fault lamp, since nothing is tried;
// Send off puts the lamp out.
TEST_F(NetMixerRouteStateTest, AHostNotFoundOrMissingShowsTheFaultLamp)
{
    const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
    driver.SetParam(kBusOne + kScopeOffset, kNetwork);
    driver.SetParam(kBusOne + 2, port);
    SetString(kBusOneHostString, kUnresolvableHost);
    driver.SetParam(kBusOne + CNetMixer::kBusSendOffset, 1.0);
    EXPECT_TRUE(ShowsWithin(kSendingToString, CNetworkClientFilter::kHostNotFound, kFault));

    SetString(kBusOneHostString, "");
    EXPECT_TRUE(ShowsWithin(kSendingToString, CNetworkClientFilter::kNoHost, kFault));

    driver.SetParam(kBusOne + CNetMixer::kBusSendOffset, 0.0);
    EXPECT_TRUE(ShowsWithin(kSendingToString, CNetworkClientFilter::kNotConnected, kOff));
}

// While Send is off the bus says it is not connected, with its lamp out: in a fresh instance
// before any block, and after a set-up that stops the sender (as the host makes around a
// preset's load) with Send turned off, instead of keeping the last status of the sender.
TEST_F(NetMixerRouteStateTest, SendOffSaysNotConnectedInAFreshInstanceAndAfterASetUp)
{
    EXPECT_EQ(Text(kSendingToString), CNetworkClientFilter::kNotConnected);
    EXPECT_EQ(Lamp(false), kOff);

    driver.SetParam(kBusOne + kScopeOffset, kNetwork);
    driver.SetParam(kBusOne + 2, Mirren::Audio::IO::TCPIO::Testing::FreePort());
    SetString(kBusOneHostString, kUnresolvableHost);
    driver.SetParam(kBusOne + CNetMixer::kBusSendOffset, 1.0);
    ASSERT_TRUE(ShowsWithin(kSendingToString, CNetworkClientFilter::kHostNotFound, kFault));

    driver.SetParam(kBusOne + CNetMixer::kBusSendOffset, 0.0);
    driver.Initialize(4, 4, 2 * kRouteBlock);
    EXPECT_TRUE(ShowsWithin(kSendingToString, CNetworkClientFilter::kNotConnected, kOff));
    for (int block = 0; block < 20; ++block)
        driver.Process(kRouteBlock);
    EXPECT_EQ(Text(kSendingToString), CNetworkClientFilter::kNotConnected);
}

// With the scope Local Machine a host name is not used: the bus says so while it finds no
// receiver on this computer, and says it is connecting when the name is empty or this computer's.
TEST_F(NetMixerRouteStateTest, LocalMachineSaysAHostNameIsIgnored)
{
    struct CCase
    {
        const char* host;
        const char* shown;
    };
    const CCase cases[] = {
        {"studio-b.local", CNetworkClientFilter::kHostIgnored},
        {"", CNetworkClientFilter::kConnecting},
        {"192.168.1.20", CNetworkClientFilter::kHostIgnored},
        {"localhost", CNetworkClientFilter::kConnecting},
    };
    driver.SetParam(kBusOne + kScopeOffset, kLocalMachine);
    driver.SetParam(kBusOne + 2, Mirren::Audio::IO::TCPIO::Testing::FreePort());
    driver.SetParam(kBusOne + CNetMixer::kBusSendOffset, 1.0);
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.host);
        SetString(kBusOneHostString, c.host);
        ASSERT_TRUE(ShowsWithin(kSendingToString, c.shown, kTrying)) << Text(kSendingToString);
        // Every further attempt shows the same.
        for (int block = 0; block < 20; ++block)
        {
            driver.Process(kRouteBlock);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(Text(kSendingToString), c.shown) << "block " << block;
        }
    }
}

// A receive port another program listens on: the bus says the port is in use, with the fault
// lamp; once the port is free the bus listens and waits for a sender.
TEST_F(NetMixerRouteStateTest, AReceivePortInUseSaysSo)
{
    int holder = Platform::Sockets::CreateListeningSocket(
        "localhost", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
    ASSERT_NE(holder, Platform::Sockets::kInvalidSocket);
    const int port = Platform::Sockets::GetLocalPort(holder);
    driver.SetParam(kBusOne + kScopeOffset, kLocalMachine);
    driver.SetParam(kBusOne + kRcvPortOffset, port);
    driver.SetParam(kBusOne + CNetMixer::kBusReceiveOffset, 1.0);
    EXPECT_TRUE(ShowsWithin(kReceivingFromString, CNetworkServerFilter::kPortInUse, kFault));

    Platform::Sockets::CloseSocket(holder);
    EXPECT_TRUE(ShowsWithin(kReceivingFromString, CNetworkServerFilter::kNotConnected, kTrying));
}

// A nickname longer than a receiver takes, set on the sending mixer (as a host or a preset may
// set it), reaches the receiving mixer cut between two characters, instead of being refused and
// leaving the receiver "[NOT CONNECTED]" while the audio plays; the receiver's own long name comes
// back the same way.
TEST(NetMixerLongNicknameTest, ALongNicknameReachesTheReceiverCutAtACharacter)
{
    constexpr int kNicknameString = 9;
    CTemporaryDocuments documents;
    CNetMixerPlugin sending;
    CNetMixerPlugin receiving;
    Mirren::Testing::CEffectTestDriver sender{sending};
    Mirren::Testing::CEffectTestDriver receiver{receiving};
    const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
    // 150 two-byte characters: 300 bytes, of which 127 characters (254 bytes) fit.
    std::string longName;
    for (int index = 0; index < 150; ++index)
        longName += "\xC3\xA9";
    const std::string shownName = longName.substr(0, 254);
    for (auto* driver : {&sender, &receiver})
    {
        driver->Initialize(4, 4, kRouteBlock);
        driver->SetParam(CNetMixer::kBussesParam, 2.0);
        driver->SetParam(kBusOne + kScopeOffset, kLocalMachine);
        auto& next = driver->GetVariations().GetNextSet();
        auto* item = Mirren::Core::MTRefCountString::Create(longName.c_str());
        next.GetStringsValues().SetAt(kNicknameString, item);
        item->Release();
        next.GetDirty(Mirren::Audio::DSP::kInputKindStrings).GetAt(kNicknameString).SetDirty();
    }
    receiver.SetParam(kBusOne + kRcvPortOffset, port);
    receiver.SetParam(kBusOne + CNetMixer::kBusReceiveOffset, 1.0);
    sender.SetParam(kBusOne + 2, port);
    sender.SetParam(kBusOne + CNetMixer::kBusSendOffset, 1.0);
    const auto text = [](CNetMixer& mixer, int index)
    {
        mixer.UpdateOutputObjects();
        return std::string(mixer.GetOutputStringsValues().GetAt(index));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool isShown = false;
    while (!isShown && std::chrono::steady_clock::now() < deadline)
    {
        sender.Process(kRouteBlock);
        receiver.Process(kRouteBlock);
        isShown = text(receiving, kReceivingFromString) == shownName &&
                  text(sending, kSendingToString) == shownName;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(isShown) << "receiving from: " << text(receiving, kReceivingFromString).size()
                         << " bytes, sending to: " << text(sending, kSendingToString).size()
                         << " bytes";
}

// The send row's latency is how late the receiver plays what the bus sends, as that receiver
// reports it: the receiving mixer's own latency for the bus. It is 0 while the bus does not send,
// and the sending mixer's receive latency stays 0, since it receives nothing.
TEST(NetMixerSendLatencyTest, TheSendLatencyIsTheReceiversAndNoneWhileNotSending)
{
    constexpr int kRcvBufferOffset = 7;
    CTemporaryDocuments documents;
    CNetMixerPlugin sending;
    CNetMixerPlugin receiving;
    Mirren::Testing::CEffectTestDriver sender{sending};
    Mirren::Testing::CEffectTestDriver receiver{receiving};
    const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
    for (auto* driver : {&sender, &receiver})
    {
        driver->Initialize(4, 4, kRouteBlock);
        driver->SetParam(CNetMixer::kBussesParam, 2.0);
        driver->SetParam(kBusOne + kScopeOffset, kLocalMachine);
    }
    // A buffer of four blocks: the receiver plays three blocks late at least.
    receiver.SetParam(kBusOne + kRcvBufferOffset, 4.0 * kRouteBlock);
    receiver.SetParam(kBusOne + kRcvPortOffset, port);
    receiver.SetParam(kBusOne + CNetMixer::kBusReceiveOffset, 1.0);
    sender.SetParam(kBusOne + 2, port);
    sender.SetParam(kBusOne + CNetMixer::kBusSendOffset, 1.0);
    const auto outputs = [](CNetMixer& mixer)
    {
        mixer.UpdateOutputObjects();
        mixer.DispatchOutputUpdate();
    };
    const auto sendLatency = [&](CNetMixer& mixer)
    {
        outputs(mixer);
        return mixer.GetSecondOutputParamsValues().GetAt(CNetMixer::kFirstSendLatencyOutput);
    };
    const auto receiveLatency = [&](CNetMixer& mixer)
    {
        outputs(mixer);
        return mixer.GetOutputParamsValues().GetAt(0);
    };
    const double threeBlocksMs =
        3.0 * kRouteBlock / Mirren::Testing::CEffectTestDriver::kSampleRate * 1000.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool isReported = false;
    while (!isReported && std::chrono::steady_clock::now() < deadline)
    {
        sender.Process(kRouteBlock);
        receiver.Process(kRouteBlock);
        isReported = sendLatency(sending) >= threeBlocksMs - 0.1 &&
                     std::fabs(sendLatency(sending) - receiveLatency(receiving)) < 0.1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(isReported) << "send latency " << sendLatency(sending) << " ms, receive latency "
                            << receiveLatency(receiving) << " ms";
    EXPECT_EQ(receiveLatency(sending), 0.0);

    sender.SetParam(kBusOne + CNetMixer::kBusSendOffset, 0.0);
    sender.Process(kRouteBlock);
    receiver.Process(kRouteBlock);
    EXPECT_EQ(sendLatency(sending), 0.0);
    EXPECT_EQ(receiveLatency(sending), 0.0);
}

} // namespace
} // namespace PluginsFilters
