// Debian's own VST2 plug-ins in the plug-ins chain: a synth keeps the chain running and its
// note sounds through a reverb behind it; an equaliser and the test effect in a chain give what
// the same plug-ins give called one after the other, the channel they leave delayed by their
// latency; a module refused at load between them leaves them processing.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/PluginReferenceTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/VSTChainSlotValue.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/HashedNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::Audio::VSTHost
{
namespace
{

using DSP::Filters::CPluginsChainFilter;
using Mirren::Testing::HashedNoise;
using Testing::CCopiedEffect;
using Testing::CReferenceTempFolder;
using Testing::CTestBlock;
using Testing::CTestEvents;
using Testing::CVSTChainSlotValue;

constexpr const char* kRealChainSynthPath = "/usr/lib/vst/Kars-vst.so";
constexpr const char* kRealChainReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr const char* kRealChainEqualiserPath = "/usr/lib/vst/3BandEQ-vst.so";
// Equal to the latency the test effect reports further down, so a delayed channel lags by exactly
// one block.
constexpr int kRealChainBlock = 64;

// Looks only at whether the file is readable. A missing plug-in skips the test, while one that is
// present but does not load fails the assertions after it.
bool RealChainPluginInstalled(const char* path)
{
    return access(path, R_OK) == 0;
}

// Shared by all chains in these tests, so two chains that are compared differ only in what their
// slots hold. With four slots, and indices 0 to 2 in use at most, the last one stays empty.
CPluginsChainFilter::Settings RealChainSettings()
{
    CPluginsChainFilter::Settings settings;
    settings.slotsCount = 4;
    settings.bypassParams = true;
    settings.referenceEntry = true;
    return settings;
}

// Puts the value into the next set and marks the same index dirty, which announces the change. The
// chain picks it up in the next Process, so the tests look at a slot only after a block has run.
// The value is passed as a plain pointer, and the tests keep its owner alive longer than chain and
// driver.
void SetRealChainSlot(Mirren::Testing::CEffectTestDriver& driver, int slot,
                      DSP::SharedCustomProperty* value)
{
    driver.GetVariations().GetNextSet().GetCustomPropertiesValues().SetAt(slot, value);
    driver.GetVariations().GetNextSet().GetDirty(DSP::kInputKindCustomProperties).GetAt(slot)
        .SetDirty();
}

TEST(VSTRealPluginsChainTest, SynthKeepsTheChainRunningAndSoundsThroughTheReverb)
{
    if (!RealChainPluginInstalled(kRealChainSynthPath))
        GTEST_SKIP() << kRealChainSynthPath << " is not installed (dpf-plugins-vst)";
    if (!RealChainPluginInstalled(kRealChainReverbPath))
        GTEST_SKIP() << kRealChainReverbPath << " is not installed (dragonfly-reverb-vst)";
    CVSTChainSlotValue synth(kRealChainSynthPath, kRealChainBlock);
    CVSTChainSlotValue reverb(kRealChainReverbPath, kRealChainBlock);
    ASSERT_NE(synth.item.GetItem(), nullptr);
    ASSERT_NE(reverb.item.GetItem(), nullptr);

    const DSP::CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, RealChainSettings());
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize();
    SetRealChainSlot(driver, 0, synth.item.GetItem());
    SetRealChainSlot(driver, 1, reverb.item.GetItem());
    // With silence at the input, whatever comes out was started by the note.
    driver.SetInputSignal([](int, int) { return 0.0f; });
    CTestEvents none;
    // The context holds a pointer, so this empty event list must live as long as blocks are
    // processed.
    driver.GetContext().midiInput = &none;
    // This first block brings the two plug-ins into their slots; before it the checks below would
    // find none.
    driver.Process(kRealChainBlock);
    ASSERT_TRUE(chain.GetSlot(0).HasPlugin());
    ASSERT_TRUE(chain.GetSlot(1).HasPlugin());
    // Silent input and no event: the instrument still wants every block.
    EXPECT_TRUE(chain.IsProcessingRequired(driver.GetContext()));

    // The same note from a second synth alone, in a chain of its own: the difference is the
    // reverb's.
    CVSTChainSlotValue drySynth(kRealChainSynthPath, kRealChainBlock);
    ASSERT_NE(drySynth.item.GetItem(), nullptr);
    // Same settings and same silent block first, so both synths receive the note after the same
    // number of blocks and their outputs can be compared sample by sample.
    CPluginsChainFilter dryChain(stereo, RealChainSettings());
    Mirren::Testing::CEffectTestDriver dryDriver(dryChain);
    dryDriver.Initialize();
    SetRealChainSlot(dryDriver, 0, drySynth.item.GetItem());
    dryDriver.SetInputSignal([](int, int) { return 0.0f; });
    dryDriver.GetContext().midiInput = &none;
    dryDriver.Process(kRealChainBlock);

    CTestEvents noteOn;
    // Status 0x90 is a MIDI note-on for the first channel; the note is 60 and the velocity 110. No
    // note-off follows.
    noteOn.Add(3, 0.0, 0x90, 60, 110);
    double energy = 0.0;
    double dryEnergy = 0.0;
    double difference = 0.0;
    for (int block = 0; block < 80; ++block)
    {
        // The note goes out in block 0 only; the other 79 blocks get the empty list, or the note
        // would be struck again in each. Both chains read the same list.
        driver.GetContext().midiInput = block == 0 ? &noteOn : &none;
        dryDriver.GetContext().midiInput = block == 0 ? &noteOn : &none;
        driver.Process(kRealChainBlock);
        dryDriver.Process(kRealChainBlock);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kRealChainBlock; ++sample)
            {
                // Energy is summed over both channels and 80 * 64 = 5120 samples, while the
                // difference keeps the largest single distance, so a short deviation is not
                // averaged away.
                const double wet = driver.Output(channel, sample);
                const double dry = dryDriver.Output(channel, sample);
                energy += wet * wet;
                dryEnergy += dry * dry;
                difference = std::max(difference, std::fabs(wet - dry));
            }
    }
    // The three limits belong together. A silent reverb would also differ from the dry synth, so
    // the difference proves something only along with the energy at the chain's output, and both
    // need a synth that sounds.
    EXPECT_GT(dryEnergy, 1e-3) << "the synth alone sounds the note";
    EXPECT_GT(difference, 1e-3) << "the reverb shapes the synth's note";
    EXPECT_GT(energy, 1e-3) << "the note sounds at the chain's output";

    EXPECT_TRUE(chain.IsProcessingRequired(driver.GetContext()));
}

// Sets the equaliser's three band gains (normalised) on one instance.
void ShapeRealChainEqualiser(AEffect* effect)
{
    ASSERT_NE(effect, nullptr);
    // Written straight into the effect, past the host's parameter handling. The gains must be the
    // same for each instance in a comparison, as the outputs are compared exactly.
    effect->setParameter(effect, 0, 0.9f);
    effect->setParameter(effect, 1, 0.2f);
    effect->setParameter(effect, 2, 0.7f);
}

TEST(VSTRealPluginsChainTest, EqualiserAndEffectGiveTheSeriesOfTheSamePlugins)
{
    if (!RealChainPluginInstalled(kRealChainEqualiserPath))
        GTEST_SKIP() << kRealChainEqualiserPath << " is not installed (dpf-plugins-vst)";
    CReferenceTempFolder temp;
    // A copy under its own path, with a record through which the test scripts it. Gain and latency
    // are set before an instance is created, and both instances loaded from this path later on
    // follow them.
    CCopiedEffect effect("Scripted", temp.Path("Delayed.so"));
    ASSERT_NE(effect.record, nullptr);
    effect.record->script.gain = 0.5f;
    effect.record->script.initialDelay = 64;

    // The chain's instances.
    CVSTChainSlotValue equaliser(kRealChainEqualiserPath, kRealChainBlock);
    CVSTChainSlotValue delayed(effect.path, kRealChainBlock);
    ASSERT_NE(equaliser.item.GetItem(), nullptr);
    ASSERT_NE(delayed.item.GetItem(), nullptr);
    ShapeRealChainEqualiser(equaliser.GetEffect());
    // The same plug-ins called one after the other.
    CVSTChainSlotValue directEqualiser(kRealChainEqualiserPath, kRealChainBlock);
    CVSTChainSlotValue directDelayed(effect.path, kRealChainBlock);
    ASSERT_NE(directEqualiser.item.GetItem(), nullptr);
    ASSERT_NE(directDelayed.item.GetItem(), nullptr);
    ShapeRealChainEqualiser(directEqualiser.GetEffect());
    // These two processors are in no chain, so the test has to initialise them itself before their
    // first block, with the block size the chain uses.
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = kRealChainBlock;
    // Plain pointers into the plug-ins held by the two values above, valid as long as those live.
    auto* first = directEqualiser.value->GetPluginReference()->GetAudioProcessor();
    auto* second = directDelayed.value->GetPluginReference()->GetAudioProcessor();
    first->Initialize(48000.0, setup);
    second->Initialize(48000.0, setup);

    // Three channels: the stereo plug-ins write the first two, the third only waits for them.
    const DSP::CProcessInfo threeChannels(3, 3);
    CPluginsChainFilter chain(threeChannels, RealChainSettings());
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize();
    SetRealChainSlot(driver, 0, equaliser.item.GetItem());
    // Index 1 stays empty, so the equaliser's output also has to pass a slot without a plug-in on
    // its way.
    SetRealChainSlot(driver, 2, delayed.item.GetItem());
    constexpr int kBlocks = 8;
    double shaped = 0.0;
    for (int block = 0; block < kBlocks; ++block)
    {
        // Position in the whole signal. Counting on over the blocks makes the noise one continuous
        // stream, which matters because the equaliser carries its state from block to block.
        const int offset = block * kRealChainBlock;
        // The noise depends on channel and position only, so the chain's input and the direct
        // input are produced separately and are still equal.
        driver.SetInputSignal([offset](int channel, int sample)
                              { return HashedNoise(channel, offset + sample); });
        driver.Process(kRealChainBlock);
        // The latency of the whole chain: the test effect's 64 samples, with nothing added by the
        // equaliser or the empty slots. Checked after Process, since the slots are filled there.
        ASSERT_EQ(chain.GetLatency(), 64);

        // New buffers for each block are enough, because what the plug-ins remember lives in the
        // processors.
        CTestBlock direct(2, 2, kRealChainBlock);
        CTestBlock then(2, 2, kRealChainBlock);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kRealChainBlock; ++sample)
                direct.inputData[static_cast<size_t>(channel)][static_cast<size_t>(sample)] =
                    HashedNoise(channel, offset + sample);
        first->Process(direct.context);
        // The first plug-in's output becomes the second one's input, which is the series the chain
        // has to reproduce.
        for (size_t channel = 0; channel < 2; ++channel)
            std::copy(direct.outputData[channel].begin(), direct.outputData[channel].end(),
                      then.inputData[channel].begin());
        second->Process(then.context);
        for (int sample = 0; sample < kRealChainBlock; ++sample)
        {
            SCOPED_TRACE(offset + sample);
            for (int channel = 0; channel < 2; ++channel)
            {
                const float expected =
                    then.outputData[static_cast<size_t>(channel)][static_cast<size_t>(sample)];
                // Compared without tolerance: the same plug-ins with the same settings and input
                // must give the same samples, so a chain that added a rounding step of its own
                // would be noticed.
                ASSERT_EQ(driver.Output(channel, sample), expected);
                // The input at the test effect's gain. The largest distance from it shows that the
                // equaliser had a part in the result.
                const float dry = HashedNoise(channel, offset + sample) * 0.5f;
                shaped = std::max<double>(shaped, std::abs(expected - dry));
            }
            // The chain must hold back the untouched third channel by its latency to keep it in
            // line with the others. In block 0 the source runs from -64 to -1, so the channel is
            // silent; sample 0 of block 1 gives 64 + 0 - 64 = 0, the first noise sample.
            const int source = offset + sample - 64;
            ASSERT_EQ(driver.Output(2, sample), source < 0 ? 0.0f : HashedNoise(2, source));
        }
    }
    EXPECT_GT(shaped, 1e-3) << "the equaliser changes the signal";
}

// A module that the loader refuses (not a shared object) sits in slot 2 between the equaliser
// and the test effect: its slot has no plug-in, and the chain gives what the same chain with
// slot 2 empty gives.
TEST(VSTRealPluginsChainTest, ARefusedModuleLeavesTheSlotsAroundItProcessing)
{
    if (!RealChainPluginInstalled(kRealChainEqualiserPath))
        GTEST_SKIP() << kRealChainEqualiserPath << " is not installed (dpf-plugins-vst)";
    CReferenceTempFolder temp;
    CCopiedEffect effect("Scripted", temp.Path("Halved.so"));
    ASSERT_NE(effect.record, nullptr);
    effect.record->script.gain = 0.5f;
    const std::string brokenPath = temp.Path("Broken.so");
    {
        // The inner scope closes the stream, so the text is in the file before the loader reads
        // it.
        std::ofstream broken(brokenPath, std::ios::binary);
        broken << "not a plug-in module";
    }
    auto* refused = new CVSTPluginPropertyValue();
    // Loading fails, but the object remains a usable property value without a plug-in, and that is
    // what goes into the slot.
    EXPECT_FALSE(refused->LoadPluginFromPath(brokenPath.c_str(), 0));
    EXPECT_EQ(refused->GetPluginReference(), nullptr);
    // Ownership goes from the plain pointer to this owner and then, with the move below, to the
    // item. The item is declared before the chains and so outlives them.
    Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(refused);
    const auto refusedItem =
        Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));

    // One complete chain with its own plug-in instances, so the two runs do not share filter
    // state. The order of the members matters: the chain is built from stereo and the driver from
    // the chain. Destruction runs the other way, so driver and chain are gone before the plug-ins
    // they use.
    struct SRealChain
    {
        explicit SRealChain(const std::string& effectPath)
            : equaliser(kRealChainEqualiserPath, kRealChainBlock),
              halved(effectPath, kRealChainBlock)
        {
        }
        CVSTChainSlotValue equaliser;
        CVSTChainSlotValue halved;
        const DSP::CProcessInfo stereo{2, 2};
        CPluginsChainFilter chain{stereo, RealChainSettings()};
        Mirren::Testing::CEffectTestDriver driver{chain};
    };
    SRealChain withRefused(effect.path);
    SRealChain withEmpty(effect.path);
    // Both runs are prepared by the same steps, which leaves the refused item, set after this
    // loop, as their only difference.
    for (SRealChain* run : {&withRefused, &withEmpty})
    {
        ASSERT_NE(run->equaliser.item.GetItem(), nullptr);
        ASSERT_NE(run->halved.item.GetItem(), nullptr);
        ShapeRealChainEqualiser(run->equaliser.GetEffect());
        run->driver.Initialize();
        SetRealChainSlot(run->driver, 0, run->equaliser.item.GetItem());
        SetRealChainSlot(run->driver, 2, run->halved.item.GetItem());
    }
    // Index 1, between the equaliser at 0 and the test effect at 2. It is set before the first
    // Process, so the three slots are filled by the same block.
    SetRealChainSlot(withRefused.driver, 1, refusedItem.GetItem());
    constexpr int kBlocks = 8;
    double shaped = 0.0;
    for (int block = 0; block < kBlocks; ++block)
    {
        const int offset = block * kRealChainBlock;
        for (SRealChain* run : {&withRefused, &withEmpty})
        {
            run->driver.SetInputSignal([offset](int channel, int sample)
                                       { return HashedNoise(channel, offset + sample); });
            run->driver.Process(kRealChainBlock);
        }
        // Repeated after each block, so a slot that changed later, in either direction, would be
        // caught.
        ASSERT_FALSE(withRefused.chain.GetSlot(1).HasPlugin());
        ASSERT_TRUE(withRefused.chain.GetSlot(0).HasPlugin());
        ASSERT_TRUE(withRefused.chain.GetSlot(2).HasPlugin());
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < kRealChainBlock; ++sample)
            {
                const float output = withRefused.driver.Output(channel, sample);
                // Exact equality: the slot with the refused module may not alter a single sample
                // compared with the empty one.
                ASSERT_EQ(output, withEmpty.driver.Output(channel, sample))
                    << channel << " " << offset + sample;
                // Measured against the unprocessed input. Two chains that merely passed the noise
                // through would agree with each other, and only this distance would give them
                // away.
                shaped = std::max<double>(
                    shaped, std::abs(output - HashedNoise(channel, offset + sample)));
            }
        }
    }
    EXPECT_GT(shaped, 0.1) << "the plug-ins around the refused module process";
}

} // namespace
} // namespace Mirren::Audio::VSTHost
