// The receive filter on a test bench: driven as an owner drives it, with the servers it makes
// recorded (or replaced by controllable ones) and its outputs read by name.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "tests/Mirren/Audio/IO/TCPIO/FakeAudioServer.h"
#include "tests/Support/EffectTestDriver.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

enum EReceiveParam
{
    kReceiveParam,
    kScopeParam,
    kPortParam,
    kBufferParam,
    kResamplingParam,
    kDriftCompParam,
    kDropoutsResetParam,
    kUPnPRedirectParam,
    kLatencyCompParam,
    kMIDIThruParam,
};

enum EReceiveOutput
{
    kBufferLevelOutput,
    kDropOutsOutput,
    kDriftOutput,
    kMIDIActivityOutput,
    kUPnPStatusOutput,
    kNetworkLatencyOutput,
};

// A server the filter asked for: what it asked, and the fake given when fakes are in use.
struct CServerRequest
{
    int scope = -1;
    std::string host;
    int port = -1;
    CFakeAudioServer* fake = nullptr;
    // Valid until the filter replaces or destroys it.
    AudioServerInterface* server = nullptr;
};

// Not locked except the request list, which the filter's worker fills.
class CReceiveBench
{
    // Declared first, destroyed last: the filter's worker may be making a server until the
    // filter's destructor has withdrawn it.
    std::mutex mutex;
    std::vector<CServerRequest> requests;

public:
    static constexpr double kRate = Mirren::Testing::CEffectTestDriver::kSampleRate;

    // fakes: every server is a CFakeAudioServer; otherwise the real ones, recorded.
    explicit CReceiveBench(bool fakes) : filter(2, "VX Corvex"), driver(filter)
    {
        filter.SetServerFactory(
            [this, fakes](int scope, const std::string& host, int port,
                          double rate) -> std::unique_ptr<AudioServerInterface>
            {
                CServerRequest request{scope, host, port, nullptr};
                std::unique_ptr<AudioServerInterface> server;
                if (fakes)
                {
                    auto fake = std::make_unique<CFakeAudioServer>(port);
                    request.fake = fake.get();
                    server = std::move(fake);
                }
                else
                    server =
                        DSP::Filters::CNetworkServerFilter::CreateServer(scope, host, port, rate);
                request.server = server.get();
                const std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request);
                return server;
            });
    }

    void Initialize(int blockSize) { driver.Initialize(2, 2, blockSize); }

    [[nodiscard]] std::vector<CServerRequest> GetRequests()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    [[nodiscard]] size_t GetRequestCount() { return GetRequests().size(); }
    // The fake made last; null before any.
    [[nodiscard]] CFakeAudioServer* GetLastFake()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return requests.empty() ? nullptr : requests.back().fake;
    }

    [[nodiscard]] double Output(int index)
    {
        filter.DispatchOutputUpdate();
        return filter.GetOutputParamsValues().GetAt(index);
    }
    [[nodiscard]] std::string ReceivingFrom()
    {
        filter.UpdateOutputObjects();
        return filter.GetOutputStringsValues().GetAt(0);
    }
    [[nodiscard]] std::string ExternalAddress()
    {
        filter.UpdateOutputObjects();
        return filter.GetOutputStringsValues().GetAt(1);
    }

    // Processes blocks of samplesCount until condition holds, giving the worker time between
    // them; bounded. Whether it held.
    template<class Condition>
    [[nodiscard]] bool ProcessUntil(int samplesCount, Condition&& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true)
        {
            driver.Process(samplesCount);
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    DSP::Filters::CNetworkServerFilter filter;
    Mirren::Testing::CEffectTestDriver driver;
};

// count samples of channels streams, sample i of channel c worth first + i + 1000 c.
inline void FillRamp(DSP::CDynamicAudioStreams& streams, int channels, int count, float first)
{
    streams.SetCount(channels, false);
    for (int channel = 0; channel < channels; ++channel)
    {
        DSP::CDynamicAudioStream& stream = streams.GetVector()[channel];
        stream.SetSamplesCount(count, false);
        for (int index = 0; index < count; ++index)
            stream.GetData()[index] = first + static_cast<float>(index + 1000 * channel);
    }
}

} // namespace Mirren::Audio::IO::TCPIO::Testing
