// What the mixer's tests share: a documents folder of their own, so that recordings never reach
// the real one, the meters' and the busses' read-outs, a mixer that sends to a test's mixer, and
// a mixer whose bus 1 plays from a fake server.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "tests/Mirren/Audio/IO/TCPIO/FakeAudioServer.h"
#include "tests/Mirren/System/FileTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace PluginsFilters::Testing
{

// Points the documents folder at a temporary one while it lives.
class CTemporaryDocuments
{
public:
    CTemporaryDocuments() { environment.Set("XDG_DOCUMENTS_DIR", folder.Path().c_str()); }
    [[nodiscard]] std::string GetRecordingsFolder() const
    {
        return folder.Path() + "/Halvern Audio/Halvern's Corvex/Recordings";
    }

private:
    Mirren::System::Testing::CTempFolder folder;
    Mirren::System::Testing::CScopedEnvironment environment;
};

// Bus 1's rows at mixer level that a route between two mixers sets.
inline constexpr int kBusOneScope = CNetMixer::kFirstBusParam;
inline constexpr int kBusOneSend = CNetMixer::kFirstBusParam + CNetMixer::kBusSendOffset;
inline constexpr int kBusOneSendPort = CNetMixer::kFirstBusParam + 2;
inline constexpr int kBusOneCompression = CNetMixer::kFirstBusParam + 4;
inline constexpr int kBusOneReceive = CNetMixer::kFirstBusParam + CNetMixer::kBusReceiveOffset;
inline constexpr int kBusOneRcvPort = CNetMixer::kFirstBusParam + 6;
inline constexpr int kBusOneRcvBuffer = CNetMixer::kFirstBusParam + 7;
inline constexpr int kBusOneDriftComp = CNetMixer::kFirstBusParam + 8;
// "Local Machine" in a bus's "Scope".
inline constexpr double kLocalMachineScope = 1.0;

// Bus 1 of sender's mixer sends uncompressed to bus 1 of receiver's over loopback on port, in
// scope "Local Machine", with the receiver's "Rcv Buffer" and "Drift Comp" as given; the next
// blocks take the values. Either side is what drives a mixer (CEffectTestDriver, or a host's
// instance) with SetParam(index, plain value).
template<class TSender, class TReceiver>
void SetUpLocalRoute(TSender& sender, TReceiver& receiver, int port, int rcvBuffer,
                     bool isDriftCompensated)
{
    sender.SetParam(kBusOneScope, kLocalMachineScope);
    sender.SetParam(kBusOneSendPort, port);
    sender.SetParam(kBusOneCompression, 0.0);
    sender.SetParam(kBusOneSend, 1.0);
    receiver.SetParam(kBusOneScope, kLocalMachineScope);
    receiver.SetParam(kBusOneRcvPort, port);
    receiver.SetParam(kBusOneRcvBuffer, rcvBuffer);
    receiver.SetParam(kBusOneDriftComp, isDriftCompensated ? 1.0 : 0.0);
    receiver.SetParam(kBusOneReceive, 1.0);
}

// The meters' floor, in dB.
constexpr double kSilentDb = -60.0;

// The peak of chain's first channel as its meter shows it (strips, Self and busses), after an
// output update as the host's reading thread makes it.
[[nodiscard]] inline double MeterPeakDb(CNetMixer& mixer, int chain)
{
    mixer.UpdateOutputObjects();
    mixer.DispatchOutputUpdate();
    return mixer.GetSecondOutputParamsValues().GetAt(4 * chain);
}

// A network bus's receive read-outs, in their order in the second output group.
enum EBusReadout
{
    kBufferLevelReadout,
    kDropOutsReadout,
    kDriftReadout,
    kMIDIActivityReadout,
    kUPnPStatusReadout,
    kNetworkLatencyReadout,
};

// A read-out of network bus (1 to 7) as a skin shows it, after an output update as the host's
// reading thread makes it.
[[nodiscard]] inline double BusReadout(CNetMixer& mixer, int bus, EBusReadout readout)
{
    mixer.UpdateOutputObjects();
    mixer.DispatchOutputUpdate();
    return mixer.GetSecondOutputParamsValues().GetAt(
        CNetMixer::kFirstBusReadoutOutput + CNetMixer::kBusReadoutsCount * (bus - 1) + readout);
}

// The mixer sender runs plays a sine on its strips 1 and 2 and sends it from bus 1 to port on
// this machine, in blocks of up to blockSamples: the other end of a route a test's mixer receives.
inline void SendBusOneTo(Mirren::Testing::CEffectTestDriver& sender, int port, int blockSamples)
{
    sender.Initialize(4, 4, blockSamples);
    sender.SetInputSignal([](int channel, int sample)
                          { return channel < 2 ? 0.1f * std::sin(0.05f * sample) : 0.0f; });
    sender.SetParam(CNetMixer::kFirstBusParam, 1.0);
    sender.SetParam(CNetMixer::kFirstBusParam + 2, port);
    sender.SetParam(CNetMixer::kFirstBusParam + 1, 1.0);
}

// A mixer with two busses whose bus 1 receives from a fake server, made on the receive filter's
// own worker: the test sets what the sender's stream reports through it.
class CFakeBusOneBench
{
public:
    static constexpr int kBlock = 256;

    CFakeBusOneBench()
    {
        using Mirren::Audio::IO::TCPIO::AudioServerInterface;
        using Mirren::Audio::IO::TCPIO::Testing::CFakeAudioServer;
        mixer.GetReceiveFilter(0)->SetServerFactory(
            [this](int, const std::string&, int port,
                   double) -> std::unique_ptr<AudioServerInterface>
            {
                auto server = std::make_unique<CFakeAudioServer>(port);
                fake.store(server.get());
                return server;
            });
        driver.Initialize(4, 4, kBlock);
        driver.SetParam(CNetMixer::kBussesParam, 2.0);
        driver.SetParam(CNetMixer::kFirstBusParam + CNetMixer::kBusReceiveOffset, 1.0);
    }

    // Whether bus 1 came to play from its fake server within a bounded wait.
    [[nodiscard]] bool WaitForServer()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            driver.Process(kBlock);
            Mirren::Audio::IO::TCPIO::Testing::CFakeAudioServer* server = fake.load();
            if (server != nullptr && server->isEnabled.load())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The server of bus 1; valid once WaitForServer held, while bus 1 receives.
    [[nodiscard]] Mirren::Audio::IO::TCPIO::Testing::CFakeAudioServer& Server()
    {
        return *fake.load();
    }

    CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    Mirren::Testing::CEffectTestDriver driver{mixer};

private:
    std::atomic<Mirren::Audio::IO::TCPIO::Testing::CFakeAudioServer*> fake{nullptr};
};

} // namespace PluginsFilters::Testing
