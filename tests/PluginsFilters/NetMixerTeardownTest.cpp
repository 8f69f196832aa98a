// The product mixer goes away while its busses are connected: its senders and servers stop
// before the chain takes them apart, whichever side of a connection goes first.
#include "PluginsFilters/NetMixerPlugin.h"

#include "NetMixerTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::IO::TCPIO::Testing::FreePort;
using Mirren::Testing::CEffectTestDriver;

constexpr int kNetMixerTeardownBlock = 256;
// Bounds the wait for the first received audio (about 4 s of paced blocks).
constexpr int kMaxBlocks = 2000;

// The largest magnitude of a driver's first two outputs in its last block; NaN when any is not
// finite.
float Peak(CEffectTestDriver& driver)
{
    float peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int sample = 0; sample < kNetMixerTeardownBlock; ++sample)
        {
            const float value = driver.Output(channel, sample);
            if (!std::isfinite(value))
                return NAN;
            peak = std::max(peak, std::fabs(value));
        }
    }
    return peak;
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
        sender->Initialize(4, 4, kNetMixerTeardownBlock);
        receiver->Initialize(4, 4, kNetMixerTeardownBlock);
        sender->SetInputSignal([](int channel, int sample)
                               { return channel < 2 ? 0.1f * std::sin(0.02f * sample) : 0.0f; });
        // Bus 1 of each on the local machine: A sends, B receives.
        sender->SetParam(CNetMixer::kFirstBusParam, 1.0);
        sender->SetParam(CNetMixer::kFirstBusParam + 2, port);
        sender->SetParam(CNetMixer::kFirstBusParam + 1, 1.0);
        receiver->SetParam(CNetMixer::kFirstBusParam, 1.0);
        receiver->SetParam(CNetMixer::kFirstBusParam + 6, port);
        receiver->SetParam(CNetMixer::kFirstBusParam + 5, 1.0);
        // The teardown must come while audio really flows from A to B.
        bool isReceiving = false;
        for (int block = 0; block < kMaxBlocks && !isReceiving; ++block)
        {
            sender->Process(kNetMixerTeardownBlock);
            receiver->Process(kNetMixerTeardownBlock);
            isReceiving = Peak(*receiver) > 0.0f;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(isReceiving);
        CEffectTestDriver* survivor = nullptr;
        if (senderFirst)
        {
            sender.reset();
            a.reset();
            survivor = receiver.get();
        }
        else
        {
            receiver.reset();
            b.reset();
            survivor = sender.get();
        }
        // The side left behind keeps processing sound blocks.
        for (int block = 0; block < 4; ++block)
        {
            survivor->Process(kNetMixerTeardownBlock);
            EXPECT_TRUE(std::isfinite(Peak(*survivor)));
        }
    }
}

} // namespace
} // namespace PluginsFilters
