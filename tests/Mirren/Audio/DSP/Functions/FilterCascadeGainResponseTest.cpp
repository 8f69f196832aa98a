// The gain curve of section cascades: products of stage gains against the closed form of a
// Butterworth design, the stage list and sample rate, and the stored form with its stage count.
#include "Mirren/Audio/DSP/Functions/FilterCascadeGainResponse.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SectionDesigns.h"
#include "tests/Mirren/Math/FunctionRecords.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Functions::BiquadCoefficients;
using Mirren::Audio::DSP::Functions::CBiquadGain;
using Mirren::Audio::DSP::Functions::CFilterCascadeGainResponse;
using Mirren::Audio::DSP::Functions::CMonoQuadGain;
using Mirren::Audio::DSP::Functions::SMonoQuadCoefficients;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;
using Mirren::Serialization::Testing::DescribeRecord;
using namespace Mirren::Audio::DSP::Functions::Testing;

// A stage of constant gain: b0 alone.
[[nodiscard]] CBiquadGain ConstantStage(double gain)
{
    // With the other four coefficients at 0 the response is the constant b0, so the inverse sample
    // rate does not affect the gain; it matters only where the stored entries are compared.
    return CBiquadGain({gain, 0.0, 0.0, 0.0, 0.0}, kInverseSampleRate);
}

// Builds a cascade with one constant stage per listed gain. The odd stage keeps its defaults and
// stays unused, so the product of the list is the whole gain.
[[nodiscard]] CFilterCascadeGainResponse MakeCascade(std::initializer_list<double> stageGains)
{
    CFilterCascadeGainResponse cascade;
    // The count has to be set before the loop, which assigns to stages by index and relies on them
    // being there.
    cascade.SetStageCount(static_cast<int>(stageGains.size()));
    int index = 0;
    for (const double gain : stageGains)
        cascade.GetStages()[index++] = ConstantStage(gain);
    return cascade;
}

// Reads b0 of every stage as its fingerprint, in stage order. It equals the stage's gain only for
// constant stages, which is why the tests that use it build their stages with nothing but b0.
[[nodiscard]] std::vector<double> StageGains(const CFilterCascadeGainResponse& cascade)
{
    std::vector<double> gains;
    for (const CBiquadGain& stage : cascade.GetStages())
        gains.push_back(stage.GetCoefficients().inputCoeff0);
    return gains;
}

TEST(FilterCascadeGainResponseTest, GainIsTheProductOfTheStagesAndTheOddStage)
{
    CFilterCascadeGainResponse cascade = MakeCascade({0.5, 0.5});
    // The odd stage is configured but not switched on, so it must not count yet: 0.5 · 0.5 = 0.25.
    // Once used it doubles the product to 0.5.
    cascade.GetOddStage().SetCoefficients({2.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(cascade.Evaluate(1000.0), 0.25);
    cascade.SetOddStageUsed(true);
    EXPECT_DOUBLE_EQ(cascade.Evaluate(1000.0), 0.5);
    // No stage at all: the odd stage alone, and without it unity.
    CFilterCascadeGainResponse empty;
    EXPECT_EQ(empty.Evaluate(1000.0), 1.0);
    // A default odd stage has all coefficients at 0 and passes nothing, unlike a default
    // second-order stage, which is an identity. Switching it on without setting coefficients
    // therefore silences the whole cascade: 1 · 0 = 0.
    empty.SetOddStageUsed(true);
    EXPECT_EQ(empty.Evaluate(1000.0), 0.0);
}

// A third-order Butterworth low-pass split into a second-order stage (Q = 1) and a first-order
// stage: |H| = 1 / sqrt(1 + Ω⁶) at every frequency, −3 dB at the corner.
TEST(FilterCascadeGainResponseTest, ThirdOrderButterworthFollowsItsClosedForm)
{
    constexpr double kCornerHz = 3000.0;
    CFilterCascadeGainResponse cascade;
    cascade.SetStageCount(1);
    EXPECT_TRUE(cascade.GetStages()[0].SetCoefficients(
        DesignSecondOrder(SecondOrderKind::LowPass, kCornerHz, 1.0, 0.0)));
    EXPECT_TRUE(cascade.GetOddStage().SetCoefficients(
        DesignFirstOrder(FirstOrderKind::LowPass, kCornerHz)));
    cascade.SetOddStageUsed(true);
    // One call hands the rate to the second-order stage and the odd stage alike. It comes after
    // the stages exist and before the first evaluation, since the coefficients carry no rate of
    // their own.
    cascade.SetSampleRate(kSampleRateHz);
    EXPECT_NEAR(cascade.Evaluate(0.0), 1.0, 1e-12);
    // At the corner the second-order stage contributes its Q, which is 1, and the first-order
    // stage 1 / |1 + i| = √0.5, so the product is −3 dB.
    EXPECT_NEAR(cascade.Evaluate(kCornerHz), std::sqrt(0.5), 1e-12);
    // The bilinear transform maps the Nyquist frequency to infinity on the analog axis, where a
    // low-pass has fallen to 0.
    EXPECT_NEAR(cascade.Evaluate(kNyquistHz), 0.0, 1e-12);
    // Above the Nyquist frequency the curve holds its last value. The periodic response of a
    // digital filter would instead mirror 40000 Hz to 8000 Hz at 48 kHz and rise again.
    EXPECT_EQ(cascade.Evaluate(40000.0), cascade.Evaluate(kNyquistHz));
    for (const double frequencyHz : {50.0, 1000.0, 2999.0, 6000.0, 15000.0, 22000.0})
    {
        SCOPED_TRACE(frequencyHz);
        // Ω is the frequency on the analog axis relative to the corner, not a plain ratio in Hz.
        // The bilinear transform stretches the axis towards Nyquist: at 22000 Hz it is tan(82.5°)
        // / tan(11.25°) ≈ 38, while 22000 / 3000 is only about 7.3.
        const double omega = WarpedFrequency(frequencyHz, kCornerHz);
        EXPECT_NEAR(cascade.Evaluate(frequencyHz), 1.0 / std::sqrt(1.0 + std::pow(omega, 6.0)),
                    1e-12);
    }
}

TEST(FilterCascadeGainResponseTest, SampleRateReachesEveryStageAndOnlyUsableRatesScale)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInfinity = std::numeric_limits<double>::infinity();
    // A rate of zero, below zero, NaN or infinity must be stored as an inverse of 0, so that no
    // infinity, NaN or negative factor reaches the phase computation of a stage.
    const struct
    {
        double sampleRateHz;
        double inverseSampleRate;
    } kCases[] = {
        {48000.0, 1.0 / 48000.0},
        {44100.0, 1.0 / 44100.0},
        {0.0, 0.0},
        {-48000.0, 0.0},
        {kNaN, 0.0},
        {kInfinity, 0.0},
    };
    // The one cascade is carried through all cases, so the case with rate 0 has to replace the 1 /
    // 44100 set just before it.
    CFilterCascadeGainResponse cascade = MakeCascade({1.0, 1.0, 1.0});
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sampleRateHz);
        cascade.SetSampleRate(c.sampleRateHz);
        for (const CBiquadGain& stage : cascade.GetStages())
            EXPECT_EQ(stage.GetInverseSampleRate(), c.inverseSampleRate);
        // The odd stage receives the rate even though it is switched off here; switching it on
        // later then needs no second call to SetSampleRate.
        EXPECT_EQ(cascade.GetOddStage().GetInverseSampleRate(), c.inverseSampleRate);
    }
}

// Shrinking and growing again may reuse the array, which still holds the dropped stages: new
// stages must be identity sections all the same.
TEST(FilterCascadeGainResponseTest, StageCountKeepsTheFirstStagesAndAddsIdentityStages)
{
    CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0, 5.0});
    // Drops the stage of gain 5, which must come back as an identity of gain 1 when the count
    // returns to 3.
    cascade.SetStageCount(2);
    cascade.SetStageCount(3);
    EXPECT_EQ(StageGains(cascade), (std::vector<double>{2.0, 3.0, 1.0}));
    // Compares all coefficients, since a leftover in one of the others would not show in the list
    // of b0 values.
    EXPECT_EQ(cascade.GetStages()[2].GetCoefficients(), BiquadCoefficients{});
    cascade.SetStageCount(1);
    cascade.SetStageCount(3);
    EXPECT_EQ(StageGains(cascade), (std::vector<double>{2.0, 1.0, 1.0}));
    // The two added stages leave the gain alone: 2 · 1 · 1 = 2.
    EXPECT_EQ(cascade.Evaluate(100.0), 2.0);
    // A negative count is taken as an empty cascade.
    cascade.SetStageCount(-4);
    EXPECT_EQ(cascade.GetStages().GetCount(), 0);
}

TEST(FilterCascadeGainResponseTest, ClonesCopyEveryStage)
{
    CFilterCascadeGainResponse cascade = MakeCascade({0.5, 4.0});
    cascade.SetOddStageUsed(true);
    cascade.GetOddStage().SetCoefficients({3.0, 0.0, 0.0});
    const std::unique_ptr<Mirren::Math::IFunction> clone(cascade.Clone());
    ASSERT_NE(dynamic_cast<CFilterCascadeGainResponse*>(clone.get()), nullptr);
    // Changes the original after cloning, to show that the two share no stage. The clone keeps 0.5
    // · 4 · 3 = 6, while the original falls to 0.5 · 1 without its odd stage.
    cascade.GetStages()[1].SetCoefficients({1.0, 0.0, 0.0, 0.0, 0.0});
    cascade.SetOddStageUsed(false);
    EXPECT_DOUBLE_EQ(clone->Evaluate(500.0), 6.0);
    EXPECT_DOUBLE_EQ(cascade.Evaluate(500.0), 0.5);
}

// Writes a stage's six entries as the cascade stores each of them.
[[nodiscard]] bool WriteStage(IWriteDataStream& stream, double b0, double inverseSampleRate)
{
    // Each write stands to the left of the && so that it runs even after an earlier one has
    // failed. With the operands swapped, the first failure would suppress the remaining entries.
    bool isComplete = stream.WriteDouble("inputCoeff0", b0);
    isComplete = stream.WriteDouble("inputCoeff1", 0.0) && isComplete;
    isComplete = stream.WriteDouble("inputCoeff2", 0.0) && isComplete;
    isComplete = stream.WriteDouble("outputCoeff1", 0.0) && isComplete;
    isComplete = stream.WriteDouble("outputCoeff2", 0.0) && isComplete;
    return stream.WriteDouble("invSampleRate", inverseSampleRate) && isComplete;
}

TEST(FilterCascadeGainResponseTest, StoredFormNamesTheStagesTheOddFlagAndTheOddStage)
{
    CFilterCascadeGainResponse cascade = MakeCascade({0.5, 4.0});
    cascade.SetOddStageUsed(true);
    cascade.GetOddStage().SetCoefficients({3.0, 0.25, -0.5});
    // MakeCascade gives a rate to the second-order stages only, so the odd stage needs its own
    // before its invSampleRate entry can match the expected one.
    cascade.GetOddStage().SetInverseSampleRate(kInverseSampleRate);
    CMemDataObject written;
    ASSERT_TRUE(cascade.Serialize(written));

    // The expected record is put together by hand from names and values, without the cascade's own
    // Serialize, so a renamed or moved entry shows up as a difference.
    CMemDataObject expected;
    const CWriteFunction stage0([](IWriteDataStream& s)
                                { return WriteStage(s, 0.5, kInverseSampleRate); });
    const CWriteFunction stage1([](IWriteDataStream& s)
                                { return WriteStage(s, 4.0, kInverseSampleRate); });
    const CWriteFunction stages(
        [&](IWriteDataStream& s)
        {
            // The count comes ahead of the stages because a reader needs it to size the array
            // first. The stage names count from 0, so two stages are filter0 and filter1.
            return s.WriteInt32("filterCount", 2) && s.WriteObject("filter0", stage0) &&
                   s.WriteObject("filter1", stage1);
        });
    const CWriteFunction oddStage(
        [](IWriteDataStream& s)
        {
            // A first-order stage has four entries instead of six: it has no second input or
            // output coefficient. The order of its coefficients is b0, the second input
            // coefficient, then the feedback one, here −0.5.
            return s.WriteDouble("inputCoeff0", 3.0) && s.WriteDouble("inputCoeff1", 0.25) &&
                   s.WriteDouble("outputCoeff1", -0.5) &&
                   s.WriteDouble("invSampleRate", kInverseSampleRate);
        });
    ASSERT_TRUE(expected.WriteObject("biquads", stages));
    ASSERT_TRUE(expected.WriteBool("useOddStage", true));
    ASSERT_TRUE(expected.WriteObject("oddFilter", oddStage));
    EXPECT_EQ(DescribeRecord(written), DescribeRecord(expected));
}

TEST(FilterCascadeGainResponseTest, ComesBackThroughTheFactoryFromBinaryAndXmlRecords)
{
    CFilterCascadeGainResponse cascade;
    cascade.SetStageCount(2);
    cascade.GetStages()[0].SetCoefficients(
        DesignSecondOrder(SecondOrderKind::HighPass, 200.0, 0.54, 0.0));
    cascade.GetStages()[1].SetCoefficients(
        DesignSecondOrder(SecondOrderKind::HighPass, 200.0, 1.31, 0.0));
    cascade.GetOddStage().SetCoefficients(DesignFirstOrder(FirstOrderKind::HighPass, 200.0));
    cascade.SetOddStageUsed(true);
    cascade.SetSampleRate(kSampleRateHz);
    // The copies are created from the stored class id and seen only through IFunction, so the
    // reader is not told in advance that the record holds a cascade.
    const std::unique_ptr<Mirren::Math::IFunction> kCopies[] = {
        Mirren::Math::Testing::BinaryRoundTrip<Mirren::Math::IFunction>(cascade),
        Mirren::Math::Testing::XmlRoundTrip<Mirren::Math::IFunction>(cascade),
    };
    for (const auto& copy : kCopies)
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetTypeId(), CFilterCascadeGainResponse::kClassId);
        // Exact equality demands that every coefficient and inverse rate comes back bit for bit,
        // from the text form too; a rounded digit in one stage would change the product.
        for (const double frequencyHz : {0.0, 50.0, 200.0, 1000.0, kNyquistHz})
            EXPECT_EQ(copy->Evaluate(frequencyHz), cascade.Evaluate(frequencyHz));
    }
}

// The record of a cascade whose stages' object holds what writeStages writes, the odd flag off
// and a default odd stage.
void WriteCascadeRecord(CMemDataObject& record, std::function<bool(IWriteDataStream&)> writeStages)
{
    // A failing ASSERT leaves only this helper, not the calling test, which runs on with a partly
    // filled record.
    ASSERT_TRUE(record.WriteObject("biquads", CWriteFunction(std::move(writeStages))));
    ASSERT_TRUE(record.WriteBool("useOddStage", false));
    // The odd flag and the odd stage are complete, so whatever DeSerialize reports in the tests
    // below depends on the stages' object alone.
    ASSERT_TRUE(record.WriteObject("oddFilter", CMonoQuadGain()));
}

TEST(FilterCascadeGainResponseTest, StoredCountResizesTheStagesBeforeTheyAreRead)
{
    const CWriteFunction stage([](IWriteDataStream& s) { return WriteStage(s, 7.0, 0.0); });
    const struct
    {
        const char* name;
        int32_t storedCount;
        std::vector<double> expectedGains;
    } kCases[] = {
        {"fewer stages", 1, {7.0}},
        {"no stage", 0, {}},
        {"more stages", 4, {7.0, 7.0, 7.0, 7.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        WriteCascadeRecord(record,
                           [&](IWriteDataStream& s)
                           {
                               // The lambda stores exactly as many stages as the count announces,
                               // so each record is consistent and the read is expected to succeed.
                               bool isComplete = s.WriteInt32("filterCount", c.storedCount);
                               for (int32_t i = 0; i < c.storedCount; ++i)
                               {
                                   const std::string name = "filter" + std::to_string(i);
                                   isComplete = s.WriteObject(name.c_str(), stage) && isComplete;
                               }
                               return isComplete;
                           });
        // Every case starts from two stages, so the counts 1, 0 and 4 cover shrinking, emptying
        // and growing. None of the old gains 2 and 3 may survive.
        CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0});
        EXPECT_TRUE(cascade.DeSerialize(record));
        EXPECT_EQ(StageGains(cascade), c.expectedGains);
    }
}

// The count comes from a file or a peer: a count that cannot be right must not size the stages,
// and a complete stream must say how many stages it holds.
TEST(FilterCascadeGainResponseTest, RefusedCountsLeaveTheStagesAsTheyWere)
{
    // One past kMaxStoredStages is the smallest count refused for its size, and INT32_MAX shows
    // that the check comes before any attempt to allocate. In the last case storedCount is
    // ignored, because hasCount is off.
    const struct
    {
        const char* name;
        bool hasCount;
        int32_t storedCount;
    } kCases[] = {
        {"negative count", true, -1},
        {"count above the limit", true, CFilterCascadeGainResponse::kMaxStoredStages + 1},
        {"largest count", true, INT32_MAX},
        {"no count", false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        WriteCascadeRecord(record,
                           [&](IWriteDataStream& s) {
                               // Without a count the || short-circuits and only the count entry is
                               // left out; the stage entries are still written, so the object is
                               // present but does not say how many stages it holds.
                               return (!c.hasCount || s.WriteInt32("filterCount", c.storedCount)) &&
                                      WriteStage(s, 9.0, 0.0);
                           });
        CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0});
        EXPECT_FALSE(cascade.DeSerialize(record));
        // The refusal keeps the old stages even though the stream is complete. This differs from a
        // record without any stages' object, which empties the cascade.
        EXPECT_EQ(StageGains(cascade), (std::vector<double>{2.0, 3.0}));
    }
}

TEST(FilterCascadeGainResponseTest, IncrementalStreamReadsTheStagesItHolds)
{
    const CWriteFunction stage([](IWriteDataStream& s) { return WriteStage(s, 7.0, 0.0); });
    CMemDataObject record;
    // No count, and only the second stage: the stages stay two, the first one unchanged.
    ASSERT_TRUE(record.WriteObject(
        "biquads",
        CWriteFunction([&](IWriteDataStream& s) { return s.WriteObject("filter1", stage); })));
    CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0});
    cascade.SetOddStageUsed(true);
    cascade.GetOddStage().SetCoefficients({0.5, 0.0, 0.0});
    CIncrementalView view(record);
    // Succeeds although the count, the first stage, the odd flag and the odd stage are absent: an
    // incremental cascade record may hold just the parts that changed. The comb curves, by
    // contrast, report false for a missing entry even in an incremental stream.
    EXPECT_TRUE(cascade.DeSerialize(view));
    // The name filter1 decides the position, so 7 lands in the second stage although it is the
    // only one in the record.
    EXPECT_EQ(StageGains(cascade), (std::vector<double>{2.0, 7.0}));
    EXPECT_TRUE(cascade.IsOddStageUsed());
    EXPECT_EQ(cascade.GetOddStage().GetCoefficients().b0, 0.5);
}

TEST(FilterCascadeGainResponseTest, CompleteStreamResetsWhatItLacks)
{
    const CWriteFunction stage([](IWriteDataStream& s) { return WriteStage(s, 7.0, 0.0); });
    {
        SCOPED_TRACE("a stage missing");
        CMemDataObject record;
        WriteCascadeRecord(
            record, [&](IWriteDataStream& s)
            { return s.WriteInt32("filterCount", 2) && s.WriteObject("filter1", stage); });
        CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0});
        // The count of 2 is accepted, then filter0 is not found. That stage falls back to an
        // identity, not to its old gain of 2, while filter1 is still read; the result is false all
        // the same.
        EXPECT_FALSE(cascade.DeSerialize(record));
        EXPECT_EQ(StageGains(cascade), (std::vector<double>{1.0, 7.0}));
    }
    {
        SCOPED_TRACE("every entry missing");
        CMemDataObject record;
        CFilterCascadeGainResponse cascade = MakeCascade({2.0, 3.0});
        cascade.SetOddStageUsed(true);
        cascade.GetOddStage().SetCoefficients({0.5, 0.5, 0.5});
        EXPECT_FALSE(cascade.DeSerialize(record));
        EXPECT_EQ(cascade.GetStages().GetCount(), 0);
        EXPECT_FALSE(cascade.IsOddStageUsed());
        EXPECT_EQ(cascade.GetOddStage().GetCoefficients(), SMonoQuadCoefficients{});
        // The odd stage is now all zeros, so the gain of 1 also depends on the flag having been
        // reset; with the flag still set the result would be 0.
        EXPECT_EQ(cascade.Evaluate(1000.0), 1.0);
    }
}

} // namespace
