// The convolver's hand-over between the preparation and the audio thread at its edges: a block
// longer than the set-up's during a crossfade, a busy hand-over lock, a full list of objects
// waiting for deletion, and an input stream without samples.
#include "Mirren/Audio/DSP/Filters/Convolver.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"
#include "tests/Mirren/Audio/Plugin/LockHolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::ConvolverTests::CConvolverRig;
using Testing::ConvolverTests::Channels;
using Testing::ConvolverTests::MakeClip;
using Testing::ConvolverTests::ShareClip;

constexpr double kHandOverRate = 48000.0;
// A one-sample response scales by its value to within this much (single-precision transforms).
constexpr float kHandOverTolerance = 1e-6f;

// The fade's temporary streams hold one block of the length announced at set-up: a longer block
// that comes during a fade ends it at once, on the new response.
TEST(ConvolverHandOverTest, ABlockLongerThanTheSetUpsEndsACrossfadeAtOnce)
{
    CConvolverRig rig(2);
    rig.driver.Initialize(2, 2, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip({{1.0f}}, kHandOverRate)));
    const Channels block(2, std::vector<float>(64, 1.0f));
    static_cast<void>(rig.Run(block, 64));
    rig.HandOver(ShareClip(MakeClip({{0.5f}}, kHandOverRate)));
    const Channels fading = rig.Run(block, 64);
    ASSERT_LT(fading[0][63], 1.0f);
    ASSERT_GT(fading[0][63], 0.5f);
    const Channels longer = rig.Run(Channels(2, std::vector<float>(128, 1.0f)), 128);
    for (size_t channel = 0; channel < longer.size(); ++channel)
    {
        for (size_t k = 0; k < longer[channel].size(); ++k)
            ASSERT_NEAR(longer[channel][k], 0.5f, kHandOverTolerance) << channel << ", " << k;
    }
}

// A block that finds the hand-over busy (a job publishing) or the list of objects waiting for
// deletion without room keeps the engines it has, neither waiting for the lock nor growing the
// list, and a later block takes the new ones with the usual fade.
TEST(ConvolverHandOverTest, ABusyHandOverOrAFullDeletionListDefersTheSwap)
{
    using Audio::Plugin::Testing::CLockHolder;
    for (const bool isListFull : {false, true})
    {
        SCOPED_TRACE(isListFull ? "deletion list full" : "hand-over held");
        CConvolverRig rig(1);
        rig.driver.Initialize(1, 1, 64);
        rig.driver.SetParam(kConvolverNormalize, 0.0);
        rig.Load(ShareClip(MakeClip({{1.0f}}, kHandOverRate)));
        const Channels block(1, std::vector<float>(64, 1.0f));
        static_cast<void>(rig.Run(block, 64));
        rig.HandOver(ShareClip(MakeClip({{0.5f}}, kHandOverRate)));
        {
            std::optional<CLockHolder> holder;
            if (isListFull)
                CConvolverTestAccess::FillDeferredRoom(rig.convolver);
            else
                holder.emplace(CConvolverTestAccess::GetHandOverLock(rig.convolver));
            const Channels kept = rig.Run(block, 64);
            for (size_t k = 0; k < kept[0].size(); ++k)
                ASSERT_NEAR(kept[0][k], 1.0f, kHandOverTolerance) << k;
        }
        if (isListFull)
            CConvolverTestAccess::RunDeferred(rig.convolver);
        const Channels fading = rig.Run(block, 64);
        EXPECT_LT(fading[0][63], 1.0f);
        EXPECT_GT(fading[0][63], 0.5f);
    }
}

// An input stream without samples (no buffer behind it) is convolved as silence: the response's
// tail plays out, and nothing is read through the missing buffer.
TEST(ConvolverHandOverTest, AnInputWithoutSamplesIsConvolvedAsSilence)
{
    CConvolverRig rig(1);
    rig.driver.Initialize(1, 1, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip({{0.5f, 0.25f}}, kHandOverRate)));
    const Channels ones(1, std::vector<float>(64, 1.0f));
    ASSERT_NEAR(rig.Run(ones, 64)[0][63], 0.75f, kHandOverTolerance);
    CAudioStream missing(nullptr, 64);
    CAudioStreams inputs(1, &missing, false);
    std::vector<float> samples(64, Testing::CEffectTestDriver::kUnwritten);
    CAudioStream output(samples.data(), 64);
    CAudioStreams outputs(1, &output, false);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = 64;
    rig.convolver.Process(context);
    EXPECT_NEAR(samples[0], 0.25f, kHandOverTolerance);
    for (size_t k = 1; k < samples.size(); ++k)
        ASSERT_NEAR(samples[k], 0.0f, kHandOverTolerance) << k;
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
