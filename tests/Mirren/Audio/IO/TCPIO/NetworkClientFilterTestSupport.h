// The send filter on a test bench: driven as an owner drives it, with its strings set by name
// and its "Sending To" read, beside a stand-in for the paired receive filter.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerLatency.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/RefCountString.h"
#include "tests/Support/EffectTestDriver.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

namespace Mirren::Audio::IO::TCPIO::Testing
{

enum ESendParam
{
    kSendParam,
    kSendScopeParam,
    kSendPortParam,
    kSendPacketParam,
    kSendAudioParam,
    kSendMIDIParam,
    kCompressionParam,
    kSendClockParam,
    kSendLatencyCompParam,
};

constexpr int kNicknameString = 0;
constexpr int kHostnameString = 1;

// Sets a string input for the next block of driver.
inline void SetString(Mirren::Testing::CEffectTestDriver& driver, int index, const char* text)
{
    DSP::CFilterProperties& next = driver.GetVariations().GetNextSet();
    auto* item = Core::MTRefCountString::Create(text);
    next.GetStringsValues().SetAt(index, item);
    item->Release();
    next.GetDirty(DSP::kInputKindStrings).GetAt(index).SetDirty();
}

// A send filter of two inputs whose input is a ramp continuing from block to block (or silence).
class CSendBench
{
public:
    static constexpr double kRate = Mirren::Testing::CEffectTestDriver::kSampleRate;

    explicit CSendBench(bool isSilent = false) : filter(2), driver(filter)
    {
        driver.SetInputSignal(
            [this, isSilent](int channel, int sample)
            {
                if (isSilent)
                    return 0.0f;
                return Signal(channel, position + sample);
            });
    }

    // The signal the bench sends, by channel and sample index from the start: two sines of
    // unrelated periods and some noise, within ±0.65 and never repeating within a test, so that
    // a cross-correlation finds one lag.
    [[nodiscard]] static float Signal(int channel, int64_t index)
    {
        uint32_t hash = static_cast<uint32_t>(index) * 2654435761u ^
                        static_cast<uint32_t>(channel + 1) * 0x9E3779B9u;
        hash ^= hash >> 15;
        hash *= 0x85EBCA6Bu;
        hash ^= hash >> 13;
        const double noise = (hash & 0xFFFFu) / 65536.0 - 0.5;
        const double i = static_cast<double>(index);
        return static_cast<float>(0.4 * std::sin(0.013 * i + channel) + 0.2 * std::sin(0.0021 * i) +
                                  0.05 * noise);
    }

    void Initialize(int blockSize) { driver.Initialize(2, -1, blockSize); }
    void Process(int samplesCount)
    {
        driver.Process(samplesCount);
        position += samplesCount;
    }
    [[nodiscard]] std::string SendingTo()
    {
        filter.UpdateOutputObjects();
        return filter.GetOutputStringsValues().GetAt(0);
    }

    DSP::Filters::CNetworkClientFilter filter;
    Mirren::Testing::CEffectTestDriver driver;
    int64_t position = 0;
};

// The paired receive filter as the send filter sees it.
class CPairedReceiver final : public DSP::Filters::INetworkServerLatency
{
public:
    [[nodiscard]] bool IsReceiving() const noexcept override { return isReceiving.load(); }
    [[nodiscard]] double GetLatency() const noexcept override { return latency.load(); }
    [[nodiscard]] double GetExternalDelay() const noexcept override { return externalDelay.load(); }
    [[nodiscard]] bool IsSynced() const noexcept override { return isSynced.load(); }

    std::atomic<bool> isReceiving{true};
    std::atomic<double> latency{0.0};
    std::atomic<double> externalDelay{0.0};
    std::atomic<bool> isSynced{false};
};

// A host transport at 120 quarter notes per minute in 4/4, moved on by the test.
class CTestTransport final : public DSP::ITransportInfo
{
public:
    static constexpr double kTempo = 120.0;

    void Advance(int samples, double sampleRate)
    {
        positionSamples += samples;
        positionSeconds = positionSamples / sampleRate;
        positionMusic = positionSeconds * kTempo / 60.0;
    }

    [[nodiscard]] double GetTempo() const override { return kTempo; }
    [[nodiscard]] int32_t GetTimeSigNumerator() const override { return 4; }
    [[nodiscard]] int32_t GetTimeSigDenominator() const override { return 4; }
    [[nodiscard]] bool IsPlaying() const override { return isPlaying; }
    [[nodiscard]] bool IsCycleActive() const override { return false; }
    [[nodiscard]] bool IsRecording() const override { return false; }
    [[nodiscard]] int64_t GetProjectTimeSamples() const override { return positionSamples; }
    [[nodiscard]] double GetProjectTimeSeconds() const override { return positionSeconds; }
    [[nodiscard]] double GetProjectTimeMusic() const override { return positionMusic; }
    [[nodiscard]] double GetBarPositionMusic() const override
    {
        return std::floor(positionMusic / 4.0) * 4.0;
    }
    [[nodiscard]] double GetCycleStartMusic() const override { return 0.0; }
    [[nodiscard]] double GetCycleEndMusic() const override { return 0.0; }
    [[nodiscard]] int32_t GetFrameRate() const override { return 0; }
    [[nodiscard]] double GetSMPTEOffset() const override { return 0.0; }

    bool isPlaying = true;
    int64_t positionSamples = 0;
    double positionSeconds = 0.0;
    double positionMusic = 0.0;
};

// Runs step (one or more blocks) until condition holds, pausing 1 ms between steps; bounded.
template<class Step, class Condition>
[[nodiscard]] bool RunUntil(Step&& step, Condition&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true)
    {
        step();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace Mirren::Audio::IO::TCPIO::Testing
