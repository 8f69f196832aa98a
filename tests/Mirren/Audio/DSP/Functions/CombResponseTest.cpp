// The comb filters' response curves: the feed-forward gain against its closed form, the feedback
// gain against the loop it draws, their stored entries in complete and incremental streams, and
// their creation by class id.
#include "Mirren/Audio/DSP/Functions/CombFilterGain.h"
#include "Mirren/Audio/DSP/Functions/CombFilterIIRGain.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Math/FunctionRecords.h"
#include "tests/Mirren/Math/MemberRecords.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>

namespace
{

using Mirren::Audio::DSP::Functions::CCombFilterGain;
using Mirren::Audio::DSP::Functions::CCombFilterIIRGain;
using Mirren::Math::IFunction;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::CXmlDataObject;
using Mirren::Serialization::Testing::CIncrementalView;

// Seconds per sample at 48 kHz. A delay d in samples spans d · f · kInverseRate periods at f Hz,
// so 24 samples at 1000 Hz are 24 · 1000 / 48000 = 0.5 of a period.
constexpr double kInverseRate = 1.0 / 48000.0;

// Assigns the public fields as they come, with no range check, so tests can also pass marker
// values such as an inverse rate of 5.0 and recognise them later.
[[nodiscard]] CCombFilterGain MakeGain(double dry, double wet, double delay, double inverseRate)
{
    CCombFilterGain gain;
    gain.dry = dry;
    gain.wet = wet;
    gain.delay = delay;
    gain.invSampleRate = inverseRate;
    return gain;
}

// Dry and wet are fixed at 1, the setting in which the curve reduces to the pure loop response 1 /
// |1 − g·e^{−iω(delay + 1)}|. Tests that need other mixes overwrite the fields on the returned
// object.
[[nodiscard]] CCombFilterIIRGain MakeIIRGain(double feedback, double delay)
{
    CCombFilterIIRGain gain;
    gain.dry = 1.0;
    gain.wet = 1.0;
    gain.feedback = feedback;
    gain.delay = delay;
    gain.invSampleRate = kInverseRate;
    return gain;
}

TEST(CombResponseTest, FeedForwardGainAtNotchPeakAndBetween)
{
    // A delay of 24 samples at 48 kHz is half a period at 1 kHz and a full one at 2 kHz.
    const CCombFilterGain gain = MakeGain(1.0, 1.0, 24.0, kInverseRate);
    // At the notch the two paths cancel: |1 + e^{−iπ}| = 0. The tolerance is wider than at the
    // other points because a square root magnifies rounding near zero: an error of 1e-16 in a
    // squared magnitude becomes 1e-8 in the magnitude.
    EXPECT_NEAR(gain.Evaluate(1000.0), 0.0, 1e-7);
    EXPECT_NEAR(gain.Evaluate(2000.0), 2.0, 1e-12);
    // 24 samples are a quarter period at 500 Hz, so the gain is |1 − i| = √2.
    EXPECT_NEAR(gain.Evaluate(500.0), std::numbers::sqrt2, 1e-12);
    // A squared magnitude that rounds to just below zero would turn into NaN under a square root;
    // the notch is where that can happen.
    EXPECT_FALSE(std::isnan(gain.Evaluate(1000.0)));

    // At 0 Hz the delay has no effect on the phase, so 1 + (−1) cancels exactly even for a
    // fractional delay, and the comparison needs no tolerance.
    EXPECT_EQ(MakeGain(1.0, -1.0, 17.3, kInverseRate).Evaluate(0.0), 0.0);
    const CCombFilterGain defaults;
    for (const double frequencyHz : {0.0, 20.0, 1000.0, 22000.0})
        EXPECT_EQ(defaults.Evaluate(frequencyHz), 1.0);
}

// The curve drawn for the feedback comb is the magnitude of the recursion the filter runs:
// y[n] = x[n] + g·y[n − (delay + 1)] with dry = wet = 1, that is 1 / |1 − g·e^{−iω(delay + 1)}|.
TEST(CombResponseTest, FeedbackGainIsTheLoopOneSampleLongerThanTheDelay)
{
    // The loop is 47 + 1 = 48 samples, exactly 1 ms at 48 kHz, so it holds a whole period at each
    // multiple of 1000 Hz and half a period at 500 Hz.
    const double kDelay = 47.0;
    // Worked cases: g = 0.5 at 500 Hz gives 1 / (1 + 0.5) ≈ 0.667, and g = −0.7 at 1000 Hz gives 1
    // / (1 + 0.7) ≈ 0.588. At 0 Hz the loop length drops out, so only the cases above 0 Hz can
    // tell 48 samples from 47.
    const struct
    {
        double feedback;
        double frequencyHz;
    } kCases[] = {{0.5, 0.0}, {0.5, 500.0}, {-0.7, 1000.0}, {0.9, 333.0}, {-0.3, 12345.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.frequencyHz);
        const CCombFilterIIRGain gain = MakeIIRGain(c.feedback, kDelay);
        const double omega = 2.0 * std::numbers::pi * c.frequencyHz * kInverseRate;
        const double expected =
            1.0 / std::abs(1.0 - c.feedback * std::polar(1.0, -omega * (kDelay + 1.0)));
        // The tolerance is relative, so a tall peak and a shallow dip are held to the same number
        // of digits.
        EXPECT_NEAR(gain.Evaluate(c.frequencyHz), expected, 1e-9 * expected);
    }
    // At DC a loop gain of 0.5 gives 1 / (1 − 0.5) = 2 and one of −0.5 gives 1 / 1.5.
    EXPECT_NEAR(MakeIIRGain(0.5, kDelay).Evaluate(0.0), 2.0, 1e-12);
    EXPECT_NEAR(MakeIIRGain(-0.5, kDelay).Evaluate(0.0), 1.0 / 1.5, 1e-12);
    const CCombFilterIIRGain defaults;
    EXPECT_EQ(defaults.Evaluate(1000.0), 1.0);
}

TEST(CombResponseTest, FeedbackGainStaysFiniteAtAResonanceOfUnitLoopGain)
{
    // g = 1 resonates at DC; g = −1 with a loop of 48 samples at 500 Hz (half a period).
    const double atDc = MakeIIRGain(1.0, 47.0).Evaluate(0.0);
    // 48 samples at 500 Hz turn the loop by half a period, so 1 − (−1)·e^{−iπ} = 1 − 1 vanishes
    // just as it does for g = 1 at DC.
    const double atHalfPeriod = MakeIIRGain(-1.0, 47.0).Evaluate(500.0);
    for (const double value : {atDc, atHalfPeriod})
    {
        EXPECT_TRUE(std::isfinite(value));
        // Both bounds matter: the value has to stand out as a resonance, yet stay within kMaxGain
        // where the plain formula would divide by zero or by a mere rounding residue.
        EXPECT_GT(value, 1000.0);
        EXPECT_LE(value, CCombFilterIIRGain::kMaxGain);
    }
    // Between the resonances the unit loop gives the ordinary finite value.
    EXPECT_NEAR(MakeIIRGain(1.0, 47.0).Evaluate(250.0), 1.0 / std::sqrt(2.0), 1e-9);
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a function that
// returns a value. If no text is produced the result is an empty string, in which the caller's
// searches for entry names then fail.
[[nodiscard]] std::string ToXmlText(const IFunction& function)
{
    CXmlDataObject record("state");
    EXPECT_TRUE(function.Serialize(record));
    char* text = nullptr;
    EXPECT_TRUE(record.ToText(text));
    // The buffer from ToText belongs to the caller and is released here as an array. The returned
    // string is a copy, built before the owner goes out of scope.
    const std::unique_ptr<char[]> owner(text);
    return text == nullptr ? std::string() : std::string(text);
}

TEST(CombResponseTest, StoredEntriesInOrderWithTheirValues)
{
    CCombFilterIIRGain iir = MakeIIRGain(-0.75, 91.5);
    iir.wet = 0.5;
    const std::string text = ToXmlText(iir);
    // The trailing equals sign ties each search to an attribute name in the XML text, not to a
    // bare occurrence of the word.
    const std::string kNames[] = {"dry=", "wet=", "feedback=", "delay=", "invSampleRate="};
    size_t previous = 0;
    for (const std::string& name : kNames)
    {
        SCOPED_TRACE(name);
        // Each search starts at the beginning of the text, so an entry stored too early is still
        // found, but at a position below its predecessor's, and fails the order check.
        const size_t position = text.find(name);
        ASSERT_NE(position, std::string::npos) << text;
        EXPECT_GE(position, previous);
        previous = position;
    }

    CMemDataObject record;
    ASSERT_TRUE(iir.Serialize(record));
    // The count complements the reads by name: they would not notice an additional entry.
    EXPECT_EQ(record.GetEntryCount(), 5u);
    CCombFilterIIRGain read;
    EXPECT_TRUE(read.DeSerialize(record));
    EXPECT_EQ(read.dry, 1.0);
    EXPECT_EQ(read.wet, 0.5);
    EXPECT_EQ(read.feedback, -0.75);
    EXPECT_EQ(read.delay, 91.5);
    EXPECT_EQ(read.invSampleRate, kInverseRate);

    // The feed-forward curve is read back entry by entry instead of through DeSerialize, so the
    // stored names themselves are pinned; a name changed alike in writer and reader would survive
    // a round trip. It has no feedback entry, hence four instead of five.
    const CCombFilterGain gain = MakeGain(0.25, -0.5, 12.75, 1.0 / 44100.0);
    CMemDataObject gainRecord;
    ASSERT_TRUE(gain.Serialize(gainRecord));
    EXPECT_EQ(gainRecord.GetEntryCount(), 4u);
    double value = 0.0;
    EXPECT_TRUE(gainRecord.ReadDouble("dry", value));
    EXPECT_EQ(value, 0.25);
    EXPECT_TRUE(gainRecord.ReadDouble("wet", value));
    EXPECT_EQ(value, -0.5);
    EXPECT_TRUE(gainRecord.ReadDouble("delay", value));
    EXPECT_EQ(value, 12.75);
    EXPECT_TRUE(gainRecord.ReadDouble("invSampleRate", value));
    EXPECT_EQ(value, 1.0 / 44100.0);
}

TEST(CombResponseTest, CurvesComeBackByClassIdAndEvaluateAlike)
{
    std::unique_ptr<IFunction> curves[] = {
        std::make_unique<CCombFilterGain>(MakeGain(1.0, 0.6, 33.3, kInverseRate)),
        std::make_unique<CCombFilterIIRGain>(MakeIIRGain(0.8, 20.5)),
    };
    for (const auto& curve : curves)
    {
        SCOPED_TRACE(curve->GetTypeId());
        // Three ways to copy a curve, each seen only through IFunction. Clone returns a raw
        // pointer that the caller owns, so it is wrapped at once.
        const std::unique_ptr<IFunction> copies[] = {
            Mirren::Math::Testing::BinaryRoundTrip<IFunction>(*curve),
            Mirren::Math::Testing::XmlRoundTrip<IFunction>(*curve),
            std::unique_ptr<IFunction>(curve->Clone()),
        };
        for (const auto& copy : copies)
        {
            // Must be fatal: the lines below dereference the copy. Their exact comparisons also
            // require the XML text to carry enough digits to restore values such as 1 / 48000,
            // which has no finite binary form, to the same double.
            ASSERT_NE(copy, nullptr);
            EXPECT_STREQ(copy->GetTypeId(), curve->GetTypeId());
            for (const double frequencyHz : {0.0, 100.0, 1234.5, 20000.0})
                EXPECT_EQ(copy->Evaluate(frequencyHz), curve->Evaluate(frequencyHz));
        }
    }
}

TEST(CombResponseTest, MissingEntryInACompleteStreamTakesItsDefaultAndFails)
{
    CMemDataObject record;
    ASSERT_TRUE(MakeGain(0.5, 0.9, 40.0, kInverseRate).Serialize(record));
    ASSERT_TRUE(record.RemoveEntry("wet"));
    // The starting values 2, 3, 4 and 5 differ from both the record and the defaults, so a field
    // that was left alone would show. Dropping wet must not stop the read either: delay and
    // invSampleRate, stored after it, still arrive.
    CCombFilterGain gain = MakeGain(2.0, 3.0, 4.0, 5.0);
    EXPECT_FALSE(gain.DeSerialize(record));
    EXPECT_EQ(gain.wet, 0.0);
    EXPECT_EQ(gain.dry, 0.5);
    EXPECT_EQ(gain.delay, 40.0);
    EXPECT_EQ(gain.invSampleRate, kInverseRate);

    CMemDataObject iirRecord;
    ASSERT_TRUE(MakeIIRGain(0.4, 10.0).Serialize(iirRecord));
    ASSERT_TRUE(iirRecord.RemoveEntry("dry"));
    CCombFilterIIRGain iir = MakeIIRGain(0.1, 2.0);
    // MakeIIRGain sets dry to 1.0, which is also the default expected below. Starting from 7.0
    // makes a reset distinguishable from a kept value.
    iir.dry = 7.0;
    EXPECT_FALSE(iir.DeSerialize(iirRecord));
    EXPECT_EQ(iir.dry, 1.0);
    EXPECT_EQ(iir.feedback, 0.4);
    EXPECT_EQ(iir.delay, 10.0);
}

TEST(CombResponseTest, MissingEntryInAnIncrementalStreamKeepsItsValueAndFails)
{
    CMemDataObject record;
    ASSERT_TRUE(MakeGain(0.5, 0.9, 40.0, kInverseRate).Serialize(record));
    ASSERT_TRUE(record.RemoveEntry("delay"));
    CCombFilterGain gain = MakeGain(2.0, 3.0, 4.0, 5.0);
    // Presents the same record as an incremental stream. The absent delay then keeps its 4.0
    // instead of being reset, but DeSerialize still reports false, as for a complete stream.
    CIncrementalView view(record);
    EXPECT_FALSE(gain.DeSerialize(view));
    EXPECT_EQ(gain.delay, 4.0);
    EXPECT_EQ(gain.dry, 0.5);
    EXPECT_EQ(gain.wet, 0.9);
    EXPECT_EQ(gain.invSampleRate, kInverseRate);

    CMemDataObject iirRecord;
    ASSERT_TRUE(MakeIIRGain(0.4, 10.0).Serialize(iirRecord));
    ASSERT_TRUE(iirRecord.RemoveEntry("feedback"));
    CCombFilterIIRGain iir = MakeIIRGain(-0.2, 2.0);
    CIncrementalView iirView(iirRecord);
    EXPECT_FALSE(iir.DeSerialize(iirView));
    EXPECT_EQ(iir.feedback, -0.2);
    EXPECT_EQ(iir.delay, 10.0);
}

TEST(CombResponseTest, FactoryCreatesDefaultsOnlyForTheFunctionInterface)
{
    for (const char* classId : {CCombFilterGain::kClassId, CCombFilterIIRGain::kClassId})
    {
        SCOPED_TRACE(classId);
        const std::unique_ptr<IFunction> created =
            Mirren::Math::Testing::CreateById<IFunction>(classId);
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), classId);
        EXPECT_EQ(created->Evaluate(1000.0), 1.0);
        // The ids are registered for the function interface only. Asking for the binary function
        // interface, or passing the class id in place of an interface id, must yield null and not
        // an object of the wrong type.
        EXPECT_EQ(
            Mirren::Runtime::CreateObject(classId, Mirren::Math::IBinaryFunction::kInterfaceId),
            nullptr);
        EXPECT_EQ(Mirren::Runtime::CreateObject(classId, classId), nullptr);
    }
}

// The stored-data table names both curves under their class ids for the function interface.
TEST(CombResponseTest, RegistrationsMatchTheTableOfStoredIds)
{
    using Mirren::Testing::RegisteredPair;
    // The ids are spelled out instead of taken from kClassId, so changing the constant fails here:
    // records stored under the old id would no longer find their class.
    Mirren::Testing::ExpectIdsInTable<CCombFilterGain, IFunction>(
        "Mirren::Audio::DSP::Functions::CCombFilterGain");
    Mirren::Testing::ExpectIdsInTable<CCombFilterIIRGain, IFunction>(
        "Mirren::Audio::DSP::Functions::CCombFilterIIRGain");
    // No class name of the table starts with a tab: only the named classes are selected.
    Mirren::Testing::ExpectRegisteredAndCreatable(
        "\t",
        {"Mirren::Audio::DSP::Functions::CCombFilterGain",
         "Mirren::Audio::DSP::Functions::CCombFilterIIRGain"},
        {RegisteredPair<CCombFilterGain, IFunction>(),
         RegisteredPair<CCombFilterIIRGain, IFunction>()});
}

} // namespace
