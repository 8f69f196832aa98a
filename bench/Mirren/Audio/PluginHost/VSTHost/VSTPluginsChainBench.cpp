// The cost of the plug-ins chain around four hosted effects (Debian's 3-band EQ) in 64-sample
// blocks: the chain's Process against the four hosted processors' Process called in series on
// the same buffers, and against the four effects' own processReplacing in series. The chain's
// blocks are also counted for heap allocations, which must stay at zero.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/Core/RefCountItem.h"
#include "bench/Support/RatioReport.h"
#include "tests/Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Filters::CPluginsChainFilter;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

constexpr const char* kEqualizerPath = "/usr/lib/vst/3BandEQ-vst.so";
constexpr int kBlock = 64;
constexpr int kChannels = 2;
// Sizes the chain, the custom property values and the loops of all three benchmarks, so they run
// the same number of effects.
constexpr int kSlots = 4;
constexpr const char* kChain = "chain Process";
constexpr const char* kProcessors = "processors Process in series";
constexpr const char* kEffects = "processReplacing in series";

// Four loaded equalizers in a four-slot chain, and two channels in and out, shared by all.
struct SChainOfEqualizers
{
    // Builds everything in one pass: initialize the chain, create a value per slot, hand them over
    // with UpdateInputs, then collect the processors and effects. Settings() can be called in the
    // initializer list, before the members exist, because it is static.
    SChainOfEqualizers() : chain(Mirren::Audio::DSP::CProcessInfo(kChannels, kChannels), Settings())
    {
        Mirren::Audio::DSP::CFilterInitConfig setup;
        setup.maxBlockSize = kBlock;
        chain.Initialize(48000.0, setup);
        Mirren::Audio::DSP::CFilterProperties slotValues;
        // Makes room for one custom property per slot; the SetAt and GetAt calls below index into
        // it.
        slotValues.SetKindCount(Mirren::Audio::DSP::kInputKindCustomProperties, kSlots, false);
        for (int slot = 0; slot < kSlots; ++slot)
        {
            // Create is called once per slot, so each slot gets a value of its own and no two
            // slots run the same one.
            const Mirren::Audio::VSTHost::CVSTPluginPropertyValueFactory factory("EQ",
                                                                                  kEqualizerPath, 0);
            IDynamicPropertyValue* created = factory.Create();
            // Returning here leaves loaded false, even if earlier slots were filled, and the
            // benchmarks are then skipped.
            if (created == nullptr)
                return;
            // Repeats the rate and block size given to the chain above; the two have to agree, as
            // the same blocks pass through both.
            Mirren::Audio::Plugin::CCustomPropertyProcessingSetup processing;
            processing.sampleRate = 48000.0;
            processing.maxBlockSize = kBlock;
            processing.inputChannels = kChannels;
            processing.outputChannels = kChannels;
            // The cast is to a reference, so a value of another type would throw std::bad_cast
            // instead of giving null.
            dynamic_cast<Mirren::Audio::PluginHost::CAudioPluginPropertyValue&>(*created)
                .SetProcessingSetup(processing);
            // From here the value is owned: first by this pointer, then by the reference-counted
            // item, which values keeps for the life of the struct. slotValues is a local and is
            // gone when the constructor ends.
            Mirren::Core::OwnedPtr<const IDynamicPropertyValue> owned(created);
            values.push_back(Mirren::Core::RefCountItemPtr<const IDynamicPropertyValue&>::Adopt(
                Mirren::Core::MTRefCountItem<const IDynamicPropertyValue&>::Create(
                    std::move(owned))));
            // The slot's value is stored and its dirty flag set together, so that UpdateInputs
            // sees each of the four slots as changed.
            slotValues.GetCustomPropertiesValues().SetAt(slot, values.back().GetItem());
            slotValues.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties)
                .GetAt(slot)
                .SetDirty();
        }
        // Called once, after all slots are filled and before GetSlot is asked for processors, as
        // the slots get their plug-ins through this update.
        chain.UpdateInputs(slotValues);
        for (int slot = 0; slot < kSlots; ++slot)
        {
            // Taken from the chain's own slots, so the series benchmark runs the very processors
            // that the chain runs. The pointers are not owned here.
            processors.push_back(chain.GetSlot(slot).GetProcessor());
            // The item hands out its value as const, while the plug-in interface is needed as
            // non-const. The object was created non-const, so casting the const away is allowed.
            auto* plugin = Mirren::Runtime::QueryInterface<Mirren::Audio::Plugin::IAudioPlugin>(
                const_cast<IDynamicPropertyValue*>(&values[static_cast<size_t>(slot)]->Get()));
            auto* adapter = dynamic_cast<Mirren::Audio::VSTHost::CVSTPluginAdapter*>(plugin);
            // Stored in slot order, so effects and processors with the same index belong to the
            // same slot.
            effects.push_back(adapter != nullptr ? adapter->GetEffect() : nullptr);
        }
        for (int channel = 0; channel < kChannels; ++channel)
        {
            // The same kind of stepped signal in both channels, shifted by one step: sample 2 is
            // 14 % 13 = 1, so 1/13 in channel 0 and 2/13 in channel 1.
            for (int sample = 0; sample < kBlock; ++sample)
                input[channel][sample] = static_cast<float>((sample * 7 + channel) % 13) / 13.0f;
            inputStreams.emplace_back(input[channel], kBlock);
            outputStreams.emplace_back(output[channel], kBlock);
        }
        // Built after the loop, once the vectors have stopped growing and data() stays valid.
        inputs = std::make_unique<Mirren::Audio::DSP::CAudioStreams>(kChannels, inputStreams.data(),
                                                                     false);
        outputs = std::make_unique<Mirren::Audio::DSP::CAudioStreams>(kChannels,
                                                                      outputStreams.data(), false);
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = kBlock;
        // Set last, so true means that the constructor ran to its end with all slots filled.
        loaded = true;
    }

    static CPluginsChainFilter::Settings Settings()
    {
        CPluginsChainFilter::Settings settings;
        settings.slotsCount = kSlots;
        settings.bypassParams = true;
        return settings;
    }

    bool loaded = false;
    CPluginsChainFilter chain;
    std::vector<Mirren::Core::RefCountItemPtr<const IDynamicPropertyValue&>> values;
    std::vector<Mirren::Audio::Plugin::IAudioProcessor*> processors;
    std::vector<AEffect*> effects;
    float input[kChannels][kBlock] = {};
    float output[kChannels][kBlock] = {};
    std::vector<Mirren::Audio::DSP::CAudioStream> inputStreams;
    std::vector<Mirren::Audio::DSP::CAudioStream> outputStreams;
    std::unique_ptr<Mirren::Audio::DSP::CAudioStreams> inputs;
    std::unique_ptr<Mirren::Audio::DSP::CAudioStreams> outputs;
    Mirren::Audio::DSP::CProcessContext context;
};

// Loads the four plug-ins on the first call and keeps them, so repeated runs and all three
// benchmarks share the same effects, buffers and filter state.
SChainOfEqualizers& GetChain()
{
    static SChainOfEqualizers chain;
    return chain;
}

// SkipWithError only marks the run as failed and does not leave the benchmark, so the caller has
// to return when this gives false.
bool Ready(benchmark::State& state, const SChainOfEqualizers& chain)
{
    if (chain.loaded)
        return true;
    state.SkipWithError("the 3-band EQ (dpf-plugins-vst) is not installed");
    return false;
}

void Chain(benchmark::State& state)
{
    SChainOfEqualizers& chain = GetChain();
    if (!Ready(state, chain))
        return;
    // Counting starts after GetChain, whose first call loads the plug-ins and allocates, so that
    // only the processing loop is counted.
    Mirren::Testing::CThreadAllocationCounter allocations;
    allocations.Start();
    for (auto _ : state)
    {
        chain.chain.Process(chain.context);
        benchmark::DoNotOptimize(chain.output);
    }
    // Stopped before the counter is stored, because adding an entry to state.counters allocates
    // too.
    allocations.Stop();
    // An average over the run: 5 allocations in 1,000 blocks show as 0.005, so even a rare one
    // keeps the figure above zero.
    state.counters["allocations per block"] =
        static_cast<double>(allocations.GetAllocationsCount()) /
        static_cast<double>(state.iterations());
}

void Processors(benchmark::State& state)
{
    SChainOfEqualizers& chain = GetChain();
    if (!Ready(state, chain))
        return;
    // A copy of the context that reads from the output buffers. Slot 0 goes from input to output,
    // and slots 1 to 3 then work in place on the result of the slot before.
    Mirren::Audio::DSP::CProcessContext inPlace = chain.context;
    inPlace.inputs = chain.outputs.get();
    for (auto _ : state)
    {
        chain.processors[0]->Process(chain.context);
        for (int slot = 1; slot < kSlots; ++slot)
            chain.processors[static_cast<size_t>(slot)]->Process(inPlace);
        benchmark::DoNotOptimize(chain.output);
    }
}

void Effects(benchmark::State& state)
{
    SChainOfEqualizers& chain = GetChain();
    if (!Ready(state, chain))
        return;
    float* inputs[kChannels] = {chain.input[0], chain.input[1]};
    float* outputs[kChannels] = {chain.output[0], chain.output[1]};
    for (auto _ : state)
    {
        chain.effects[0]->processReplacing(chain.effects[0], inputs, outputs, kBlock);
        // The same path as in Processors, without the adapters: the first effect fills outputs,
        // and each later one gets outputs as both source and destination.
        for (int slot = 1; slot < kSlots; ++slot)
        {
            AEffect* const effect = chain.effects[static_cast<size_t>(slot)];
            effect->processReplacing(effect, outputs, outputs, kBlock);
        }
        benchmark::DoNotOptimize(chain.output);
    }
}

// Registered from the innermost layer outwards. The names are what GetRatio looks the times up by.
BENCHMARK(Effects)->Name(kEffects);
BENCHMARK(Processors)->Name(kProcessors);
BENCHMARK(Chain)->Name(kChain);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    // The first ratio shows what the chain adds to its processors, the second what chain and
    // adapters add together. With 1,000 ns for the effects, 1,100 for the processors and 1,320 for
    // the chain, they are 1.20 and 1.32.
    std::printf("\nPlug-ins chain of %d 3-band EQs, %d-sample blocks: chain / processors %.2f, "
                "chain / processReplacing %.2f\n",
                kSlots, kBlock, reporter.GetRatio(kChain, kProcessors),
                reporter.GetRatio(kChain, kEffects));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
