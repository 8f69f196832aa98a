// What the mixer tells of a bus's routes: the text beside each and the state its lamp shows, for
// a host name that does not resolve, no host name, and a receive port held by another program.
// Loopback only; ports are taken free at run time.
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

} // namespace
} // namespace PluginsFilters
