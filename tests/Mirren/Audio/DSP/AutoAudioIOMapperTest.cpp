/*
 * Checks how the mapper turns requested channel counts into counts and factors that suit a given
 * processor. An inner configuration, if there is one, answers first; the mono-to-stereo rule, the
 * minimums and the fit to the processor then work on its answer. The table covers the rules
 * without an inner configuration, and the last test their order.
 */
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"

#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP
{
namespace
{

// An inner configuration that always answers fixed counts.
class CFixedInitConfig : public virtual IAudioInitConfig
{
public:
    CFixedInitConfig(int inputs, int outputs) : inputs(inputs), outputs(outputs) {}
    CAudioInitRequest& MapChannels(CAudioInitRequest& out, const IProcessInfo&,
                                   const CAudioInitRequest& in) const override
    {
        // Copies the whole request first, so that only the counts are replaced and the other
        // fields pass through.
        out = in;
        out.inputChannels = inputs;
        out.outputChannels = outputs;
        return out;
    }

private:
    int inputs;
    int outputs;
};

TEST(AutoAudioIOMapperTest, MapChannelsRules)
{
    const struct
    {
        const char* name;
        int minimumInputs;
        int minimumOutputs;
        int processorInputs;
        int processorOutputs;
        int inputs;
        int outputs;
        int factors; // the request's input and output factor
        int expectedInputs;
        int expectedOutputs;
        int expectedInputFactor;
        // The ratio of the counts when the processor widens: 1 in and 4 out give 4, but 0 in and 4
        // out give 2, as there is nothing to divide by. With a 2 in, 2 out processor, 2 in and 6
        // out become 2 and 2 with both factors 1.
        int expectedOutputFactor;
    } kCases[] = {
        {"minimums raise empty counts", 1, 1, 2, 2, 0, 0, 0, 1, 1, 0, 0},
        {"narrowing processor gets the smaller count", 0, 0, 1, 1, 2, 1, 0, 1, 1, 1, 1},
        {"a processor with more inputs spreads them", 0, 0, 2, 1, 2, 1, 0, 2, 1, 2, 0},
        {"input factor already 2 stays", 0, 0, 2, 1, 4, 1, 3, 4, 1, 3, 3},
        {"output factor is the ratio", 0, 0, 1, 2, 1, 4, 0, 1, 4, 0, 4},
        {"output factor without inputs is 2", 0, 0, 1, 2, 0, 4, 0, 0, 4, 0, 2},
        {"widening to a processor that cannot", 0, 0, 2, 2, 2, 6, 0, 2, 2, 1, 1},
        {"mono to stereo always ends stereo", 0, 0, 1, 4, 1, 2, 0, 2, 2, 1, 1},
        {"equal counts are left", 0, 0, 1, 2, 3, 3, 5, 3, 3, 5, 5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CProcessInfo processor(c.processorInputs, c.processorOutputs);
        const CAutoAudioIOMapper mapper(c.minimumInputs, c.minimumOutputs);
        CAudioInitRequest in;
        in.sampleRate = 44100.0;
        in.maxBlockSize = 512;
        in.inputChannels = c.inputs;
        in.outputChannels = c.outputs;
        in.inputFactor = c.factors;
        in.outputFactor = c.factors;
        CAudioInitRequest out;
        EXPECT_EQ(&mapper.MapChannels(out, processor, in), &out);
        EXPECT_EQ(out.inputChannels, c.expectedInputs);
        EXPECT_EQ(out.outputChannels, c.expectedOutputs);
        EXPECT_EQ(out.inputFactor, c.expectedInputFactor);
        EXPECT_EQ(out.outputFactor, c.expectedOutputFactor);
        EXPECT_EQ(out.sampleRate, 44100.0);
        EXPECT_EQ(out.maxBlockSize, 512);
    }
}

TEST(AutoAudioIOMapperTest, InnerConfigurationAnswersFirst)
{
    const CFixedInitConfig stereoToMono(2, 1);
    const CAutoAudioIOMapper mapper(1, 1, &stereoToMono);
    const CProcessInfo narrowing(1, 1);
    CAudioInitRequest in;
    in.inputChannels = 8;
    in.outputChannels = 8;
    CAudioInitRequest out;
    (void)mapper.MapChannels(out, narrowing, in);
    // The inner 2 in and 1 out shrink to the smaller count; the requested 8 and 8, being equal,
    // would have been left alone.
    EXPECT_EQ(out.inputChannels, 1);
    EXPECT_EQ(out.outputChannels, 1);

    // The mono-to-stereo rule looks at the inner answer, before the minimums.
    const CFixedInitConfig monoToStereo(1, 2);
    const CAutoAudioIOMapper widening(0, 4, &monoToStereo);
    (void)widening.MapChannels(out, narrowing, in);
    // With the minimum of 4 outputs applied first, the rule would see 1 in and 4 out and not fire,
    // and the smaller count would give 1 and 1.
    EXPECT_EQ(out.inputChannels, 2);
    EXPECT_EQ(out.outputChannels, 2);
}

} // namespace
} // namespace Mirren::Audio::DSP
