// The receive buffer's Pull of a 256-sample block at 48 kHz while a peer pushes 16-sample blocks
// that each carry the 4096 events a message may hold, against the same pushes without events: the
// worst Pull under the flood stays a small multiple of a Pull without events.
#include "StreamBufferFloodBench.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CAudioStream;
using Mirren::Audio::DSP::CAudioStreams;
using Mirren::Audio::IO::TCPIO::CAudioMIDIStreamBuffer;
using Mirren::Audio::MIDI::CBufferMIDITarget;
using Mirren::Audio::MIDI::CMIDIEvent;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
// One pull takes as many samples as 16 pushed blocks bring, so under the flood 16 * 4096 = 65536
// events are pushed for every Pull.
constexpr int kPullSamples = 256;
constexpr int kBlockSamples = 16;
constexpr int kFloodEvents = 4096;
constexpr int kCapacity = 40960;

// A block's events as the vector Push takes.
class CEventVector : public virtual Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>
{
public:
    // Only a reference is kept, so the events must outlive this object; MeasurePulls declares them
    // first for that reason. GetAt does no range check.
    explicit CEventVector(const std::vector<CMIDIEvent>& events) : events(events) {}
    int GetCount() const override { return static_cast<int>(events.size()); }
    const Mirren::Audio::MIDI::IConstMIDIEvent& GetAt(int index) const override
    {
        return events[static_cast<size_t>(index)];
    }

private:
    const std::vector<CMIDIEvent>& events;
};

// Planar stereo of a given length over one vector.
struct CStereo
{
    // Members are initialised in declaration order, which matters here: the streams take pointers
    // into data, and view takes the streams. For 16 samples data holds 32 floats, the first
    // channel in 0 to 15 and the second from 16 on.
    explicit CStereo(int samples)
        : data(2 * static_cast<size_t>(samples), 0.25f),
          streams{CAudioStream(data.data(), samples), CAudioStream(data.data() + samples, samples)},
          view(2, streams, false)
    {
    }
    std::vector<float> data;
    CAudioStream streams[2];
    CAudioStreams view;
};

// Worst Pull of each benchmark, in nanoseconds.
double gWorstWithoutEventsNs = 0.0;
double gWorstUnderFloodNs = 0.0;

// Times only Pull; the pushes and the clearing of the target happen outside the measured span. The
// worst time goes out through worstNs because the reporter's figure is a mean, which would hide a
// single slow Pull.
void MeasurePulls(benchmark::State& state, int eventsPerBlock, double& worstNs)
{
    std::vector<CMIDIEvent> events(static_cast<size_t>(eventsPerBlock));
    for (int index = 0; index < eventsPerBlock; ++index)
    {
        // Three-byte control changes that cycle through controllers 0 to 127. Their times cycle
        // through 0 to 15, inside the block, so each time is shared by 256 of the 4096 events and
        // the times do not ascend over the whole vector.
        events[index].SetMessage(3, 0xB0, index % 128, 1);
        events[index].SetTime(static_cast<double>(index % kBlockSamples));
    }
    const CEventVector vector(events);
    CAudioMIDIStreamBuffer buffer(0);
    buffer.Configure(2, kCapacity);
    buffer.Reset(kRate);
    CStereo in(kBlockSamples);
    CStereo out(kPullSamples);
    // Room for 32768 events is requested up front and growth is switched off before any Pull is
    // timed.
    CBufferMIDITarget played(8 * kFloodEvents);
    played.SetGrowthAllowed(false);
    const auto pushPull = [&]
    {
        // Without events a null pointer is passed rather than an empty vector.
        for (int block = 0; block < kPullSamples / kBlockSamples; ++block)
            buffer.Push(&in.view, kBlockSamples, eventsPerBlock > 0 ? &vector : nullptr);
    };
    // The producer stays one pull ahead, as a sender does.
    pushPull();
    // Reset here so that a repeated run does not inherit the worst time of an earlier one.
    worstNs = 0.0;
    for (auto _ : state)
    {
        pushPull();
        // Emptied before the clock starts, so each Pull begins with an empty target and the cost
        // of clearing is not charged to it.
        played.Clear();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(buffer.Pull(out.view, kPullSamples, &played));
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        worstNs = std::max(worstNs, elapsed.count() * 1e9);
    }
    state.counters["worst_us"] = worstNs / 1000.0;
}

void PullWithoutEvents(benchmark::State& state)
{
    MeasurePulls(state, 0, gWorstWithoutEventsNs);
}

void PullUnderMIDIFlood(benchmark::State& state)
{
    MeasurePulls(state, kFloodEvents, gWorstUnderFloodNs);
}

// Both benchmarks use the same fixed count, so their worst values are taken over equally many
// pulls. The count also appears in the names PrintRatios looks up.
BENCHMARK(PullWithoutEvents)->UseManualTime()->Iterations(20000);
BENCHMARK(PullUnderMIDIFlood)->UseManualTime()->Iterations(20000);

} // namespace

namespace StreamBufferFloodBench
{

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double without = reporter.GetTime("PullWithoutEvents/iterations:20000/manual_time");
    const double flood = reporter.GetTime("PullUnderMIDIFlood/iterations:20000/manual_time");
    // Both times are needed for the ratios, so nothing is printed when either is missing, as when
    // a filter selects only one benchmark.
    if (without <= 0.0 || flood <= 0.0)
        return;
    std::printf("\nPull of 256 samples while 16-sample blocks of 4096 events arrive, against "
                "blocks without events (block period %.0f us)\n",
                kPullSamples / kRate * 1e6);
    std::printf("  mean:  %8.2f us, %6.1f x the mean without events\n", flood / 1000.0,
                flood / without);
    // The worst is compared with both the mean and the worst without events. A flood worst of 40
    // us against a mean of 8 us and a worst of 20 us, for example, prints 5.0 and 2.0.
    std::printf("  worst: %8.2f us, %6.1f x the mean without events, %6.1f x the worst without\n",
                gWorstUnderFloodNs / 1000.0, gWorstUnderFloodNs / without,
                gWorstWithoutEventsNs > 0.0 ? gWorstUnderFloodNs / gWorstWithoutEventsNs : 0.0);
}

} // namespace StreamBufferFloodBench
