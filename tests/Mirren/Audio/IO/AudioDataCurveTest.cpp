// The clip curve: positions mapped to samples within the limit, channels averaged, clips owned or
// held through a shared value, clones that keep what they show, and the stored form.
#include "Mirren/Audio/IO/AudioDataCurve.h"

#include "Mirren/Audio/IO/AudioDataPropertyValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Audio::CAudioDataCurve;
using Mirren::Audio::CAudioDataPropertyValue;
using Mirren::Audio::Test::MakeClip;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

// Feeds clips with predictable samples to a curve and checks what Evaluate returns for a position.
// This helper makes each sample equal its frame index, so a result directly names the frame that
// was picked. The later tests follow the clip's lifetime instead: handed over as a raw pointer,
// shared by reference count, copied by Clone, or rebuilt from a record.
float FrameSample(int frame, int /*channel*/)
{
    return static_cast<float>(frame);
}

TEST(AudioDataCurveTest, PositionsMapToSamplesWithinTheLimit)
{
    CAudioDataCurve curve;
    curve.SetAudioData(MakeClip(1, 1000, 48000.0, FrameSample).release());
    curve.SetMaxSamplesCount(100);
    // With a limit of 100 the position is scaled by 100, cut to a whole index and held to 0..99:
    // 0.999 gives 99.9 and so 99, while 1.0 gives 100 and is held to 99. The 1e300 cases give
    // products no integer type can hold, yet must still land on an end sample.
    const struct
    {
        double x;
        double sample;
    } kCases[] = {
        {0.0, 0.0},  {0.5, 50.0}, {0.999, 99.0}, {1.0, 99.0},
        {2.0, 99.0}, {-0.5, 0.0}, {1e300, 99.0}, {-1e300, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(curve.Evaluate(c.x), c.sample);
    }
    // A negative limit means the whole clip, so 1.0 reaches the last of the 1000 frames.
    curve.SetMaxSamplesCount(-1);
    EXPECT_EQ(curve.Evaluate(1.0), 999.0);
    curve.SetMaxSamplesCount(0);
    EXPECT_EQ(curve.Evaluate(0.5), 0.0);
}

TEST(AudioDataCurveTest, ChannelsAreAveraged)
{
    CAudioDataCurve curve;
    // A curve without a clip evaluates to zero instead of failing.
    EXPECT_EQ(curve.Evaluate(0.3), 0.0);
    curve.SetAudioData(
        MakeClip(2, 10, 48000.0, [](int, int channel) { return channel == 0 ? 0.5f : -0.5f; })
            .release());
    EXPECT_EQ(curve.Evaluate(0.3), 0.0);
    curve.SetAudioData(
        MakeClip(2, 10, 48000.0, [](int frame, int channel) { return frame + 10.0f * channel; })
            .release());
    // Position 0.35 of 10 frames is frame 3, where the channels hold 3 and 13, so the mean is 8.
    EXPECT_DOUBLE_EQ(curve.Evaluate(0.35), (3.0 + 13.0) / 2.0);
}

TEST(AudioDataCurveTest, HolderSharesTheValueClipAndCloneKeepsIt)
{
    // The new holder starts with one reference, which belongs to the test. The curve and its clone
    // each add one and drop it when destroyed, so the count runs 1, 2, 3, 2, 1 before the final
    // Release.
    auto* holder = Mirren::Core::MTRefCountItem<const IDynamicPropertyValue&>::Create(
        new CAudioDataPropertyValue(MakeClip(1, 10, 48000.0, FrameSample).release(), false));
    std::unique_ptr<Mirren::Math::IFunction> clone;
    {
        CAudioDataCurve curve;
        curve.SetAudioDataHolder(holder);
        EXPECT_EQ(holder->GetRefCount(), 2);
        EXPECT_EQ(curve.Evaluate(0.55), 5.0);
        clone.reset(curve.Clone());
        EXPECT_EQ(holder->GetRefCount(), 3);
    }
    EXPECT_EQ(holder->GetRefCount(), 2);
    EXPECT_EQ(clone->Evaluate(0.55), 5.0);
    clone.reset();
    EXPECT_EQ(holder->GetRefCount(), 1);
    holder->Release();
}

TEST(AudioDataCurveTest, CloneOfAnOwnedClipCopiesIt)
{
    std::unique_ptr<Mirren::Math::IFunction> clone;
    {
        CAudioDataCurve curve;
        curve.SetAudioData(MakeClip(1, 10, 48000.0, FrameSample).release());
        curve.SetMaxSamplesCount(5);
        clone.reset(curve.Clone());
    }
    // The source and its clip are gone: the clone must show its own copy, with the limit.
    EXPECT_EQ(clone->Evaluate(0.5), 2.0);
    // Five samples are shown, so the end position stops at index 4, not 9.
    EXPECT_EQ(clone->Evaluate(1.0), 4.0);
}

TEST(AudioDataCurveTest, StoredFormRoundTrips)
{
    CAudioDataCurve curve;
    curve.SetAudioData(MakeClip(2, 16, 44100.0, Mirren::Audio::Test::RampSample).release());
    Mirren::Serialization::CMemDataObject record;
    ASSERT_TRUE(curve.Serialize(record));
    CAudioDataCurve read;
    ASSERT_TRUE(read.DeSerialize(record));
    ASSERT_NE(read.GetAudioData(), nullptr);
    EXPECT_EQ(read.GetAudioData()->GetSampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ(read.Evaluate(0.5), curve.Evaluate(0.5));

    CAudioDataCurve empty;
    Mirren::Serialization::CMemDataObject emptyRecord;
    ASSERT_TRUE(empty.Serialize(emptyRecord));
    // The reading curve still holds the earlier clip, so this shows that a stored empty state
    // clears it.
    EXPECT_TRUE(read.DeSerialize(emptyRecord));
    EXPECT_EQ(read.GetAudioData(), nullptr);

    // A complete stream without the flag is refused.
    Mirren::Serialization::CMemDataObject missing;
    EXPECT_FALSE(read.DeSerialize(missing));
}

TEST(AudioDataCurveTest, RuntimeFactoryCreatesAnEmptyCurve)
{
    std::unique_ptr<Mirren::Math::IFunction> curve(
        static_cast<Mirren::Math::IFunction*>(Mirren::Runtime::CreateObject(
            CAudioDataCurve::kClassId, Mirren::Math::IFunction::kInterfaceId)));
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->GetTypeId(), CAudioDataCurve::kClassId);
    EXPECT_EQ(curve->Evaluate(0.5), 0.0);
}

} // namespace
