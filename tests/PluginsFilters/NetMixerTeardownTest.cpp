// The product mixer goes away while its busses are connected: its senders and servers stop
// before the chain takes them apart, whichever side of a connection goes first.
#include "PluginsFilters/NetMixerPlugin.h"

#include "NetMixerTestSupport.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;
constexpr int kBlocks = 60;

int FreePort()
{
    int socket = Platform::Sockets::CreateListeningSocket(
        "localhost", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
    const int port = Platform::Sockets::GetLocalPort(socket);
    Platform::Sockets::CloseSocket(socket);
    return port;
}

TEST(NetMixerTeardownTest, EitherSideMayGoFirstWhileConnected)
{
    for (const bool senderFirst : {true, false})
    {
        SCOPED_TRACE(senderFirst);
        Testing::CTemporaryDocuments documents;
        const int port = FreePort();
        auto a = std::make_unique<CNetMixerPlugin>();
        auto b = std::make_unique<CNetMixerPlugin>();
        auto sender = std::make_unique<CEffectTestDriver>(*a);
        auto receiver = std::make_unique<CEffectTestDriver>(*b);
        sender->Initialize(4, 4, kBlock);
        receiver->Initialize(4, 4, kBlock);
        sender->SetInputSignal([](int channel, int sample)
                               { return channel < 2 ? 0.1f * std::sin(0.02f * sample) : 0.0f; });
        // Bus 1 of each on the local machine: A sends, B receives.
        sender->SetParam(CNetMixer::kFirstBusParam, 1.0);
        sender->SetParam(CNetMixer::kFirstBusParam + 2, port);
        sender->SetParam(CNetMixer::kFirstBusParam + 1, 1.0);
        receiver->SetParam(CNetMixer::kFirstBusParam, 1.0);
        receiver->SetParam(CNetMixer::kFirstBusParam + 6, port);
        receiver->SetParam(CNetMixer::kFirstBusParam + 5, 1.0);
        for (int block = 0; block < kBlocks; ++block)
        {
            sender->Process(kBlock);
            receiver->Process(kBlock);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (senderFirst)
        {
            sender.reset();
            a.reset();
            for (int block = 0; block < 4; ++block)
                receiver->Process(kBlock);
        }
        else
        {
            receiver.reset();
            b.reset();
            for (int block = 0; block < 4; ++block)
                sender->Process(kBlock);
        }
    }
}

} // namespace
} // namespace PluginsFilters
