// The section curves as named entries: the names and values that presets and states hold, round
// trips through the object factory by class id, and what a missing entry does in complete and
// incremental streams.
#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadGain.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadPhaseShift.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SectionDesigns.h"
#include "tests/Mirren/Math/FunctionRecords.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Functions::BiquadCoefficients;
using Mirren::Audio::DSP::Functions::CBiquadGain;
using Mirren::Audio::DSP::Functions::CBiquadPhaseShift;
using Mirren::Audio::DSP::Functions::CMonoQuadGain;
using Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift;
using Mirren::Audio::DSP::Functions::SMonoQuadCoefficients;
using Mirren::Math::IFunction;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::Testing::CIncrementalView;
using namespace Mirren::Audio::DSP::Functions::Testing;

// Distinct values, so that an entry read into the wrong field shows.
const BiquadCoefficients kBiquad{0.11, -0.22, 0.33, 0.44, -0.55};
// Three coefficients, since a first-order section has a single feedback term. Its record therefore
// has no inputCoeff2 and no outputCoeff2.
const SMonoQuadCoefficients kMonoQuad{0.6, -0.7, 0.8};
// Differs from kInverseSampleRate, which belongs to 48000 Hz. 1/44100 has no exact binary form, so
// comparing it with EXPECT_EQ also shows any rounding on the way into or out of a record.
constexpr double kSectionResponseEntriesInverseRate = 1.0 / 44100.0;

struct SEntry
{
    const char* name;
    double value;
};

// The count is checked first because reading by name cannot notice an extra entry. With distinct
// expected names, an equal count and a successful read of each name mean that the record holds
// exactly these entries. The reads go to a copy because the record passed in is const.
void ExpectEntries(const CMemDataObject& record, const std::vector<SEntry>& entries)
{
    EXPECT_EQ(record.GetEntryCount(), entries.size());
    CMemDataObject copy(record);
    for (const SEntry& entry : entries)
    {
        SCOPED_TRACE(entry.name);
        // None of the expected values is zero, so a read that leaves this value untouched also
        // fails the comparison below.
        double value = 0.0;
        EXPECT_TRUE(copy.ReadDouble(entry.name, value));
        EXPECT_EQ(value, entry.value);
    }
}

TEST(SectionResponseEntriesTest, SectionsWriteTheirCoefficientsUnderTheStoredNames)
{
    // The order follows the fields of kBiquad: three input coefficients, then two feedback
    // coefficients. The signs are stored as the curves hold them, so -0.22 and -0.55 must appear
    // unchanged.
    const std::vector<SEntry> kBiquadEntries = {
        {"inputCoeff0", 0.11},   {"inputCoeff1", -0.22},
        {"inputCoeff2", 0.33},   {"outputCoeff1", 0.44},
        {"outputCoeff2", -0.55}, {"invSampleRate", kSectionResponseEntriesInverseRate},
    };
    const std::vector<SEntry> kMonoQuadEntries = {
        {"inputCoeff0", 0.6},
        {"inputCoeff1", -0.7},
        {"outputCoeff1", 0.8},
        {"invSampleRate", kSectionResponseEntriesInverseRate},
    };
    const CBiquadGain biquadGain(kBiquad, kSectionResponseEntriesInverseRate);
    const CBiquadPhaseShift biquadPhase(kBiquad, kSectionResponseEntriesInverseRate);
    const CMonoQuadGain monoQuadGain(kMonoQuad, kSectionResponseEntriesInverseRate);
    const CMonoQuadPhaseShift monoQuadPhase(kMonoQuad, kSectionResponseEntriesInverseRate);
    // The table holds references, so the curves and the entry lists are named locals that outlive
    // it. Gain and phase curves of one order share a list: their records differ in nothing but the
    // class that wrote them.
    const struct
    {
        const char* name;
        const IFunction& curve;
        const std::vector<SEntry>& entries;
    } kCases[] = {
        {"biquad gain", biquadGain, kBiquadEntries},
        {"biquad phase", biquadPhase, kBiquadEntries},
        {"first-order gain", monoQuadGain, kMonoQuadEntries},
        {"first-order phase", monoQuadPhase, kMonoQuadEntries},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A fresh record for each curve keeps the entry count from including what the previous
        // curve wrote.
        CMemDataObject record;
        EXPECT_TRUE(c.curve.Serialize(record));
        ExpectEntries(record, c.entries);
    }
}

// A curve stored in a state and read back anywhere is re-created by its class id alone.
TEST(SectionResponseEntriesTest, CurvesComeBackThroughTheFactoryFromBinaryAndXmlRecords)
{
    // A cut of 7 dB gives a = 10^(-7/40), about 0.668. Coefficients computed this way use the full
    // precision of a double, so an XML record that dropped digits would change the response.
    const BiquadCoefficients peak = DesignSecondOrder(SecondOrderKind::Peak, 800.0, 1.5, -7.0);
    const SMonoQuadCoefficients highPass = DesignFirstOrder(FirstOrderKind::HighPass, 150.0);
    std::vector<std::unique_ptr<IFunction>> curves;
    curves.push_back(std::make_unique<CBiquadGain>(peak, kInverseSampleRate));
    curves.push_back(std::make_unique<CBiquadPhaseShift>(peak, kInverseSampleRate));
    curves.push_back(std::make_unique<CMonoQuadGain>(highPass, kInverseSampleRate));
    curves.push_back(std::make_unique<CMonoQuadPhaseShift>(highPass, kInverseSampleRate));
    // The two ends of the band, the corner of the high-pass, the centre of the peak and one point
    // well above both. Each curve is evaluated at all five, whichever section it holds.
    const double kFrequenciesHz[] = {0.0, 150.0, 800.0, 5000.0, kNyquistHz};
    for (const auto& curve : curves)
    {
        SCOPED_TRACE(curve->GetTypeId());
        const std::unique_ptr<IFunction> kCopies[] = {
            Mirren::Math::Testing::BinaryRoundTrip<IFunction>(*curve),
            Mirren::Math::Testing::XmlRoundTrip<IFunction>(*curve),
        };
        for (const auto& copy : kCopies)
        {
            // Stops the test before a null copy is dereferenced below.
            ASSERT_NE(copy, nullptr);
            // Gain and phase curves write the same entry names, so the class id is what brings
            // back the right one of the two.
            EXPECT_STREQ(copy->GetTypeId(), curve->GetTypeId());
            for (const double frequencyHz : kFrequenciesHz)
                EXPECT_EQ(copy->Evaluate(frequencyHz), curve->Evaluate(frequencyHz));
        }
    }
}

// The field must be 0 to 4. The -1 that the table below uses for the inverse sample rate has no
// place in this array, so callers test for it first. The order has to match WithField.
[[nodiscard]] double GetField(const BiquadCoefficients& coefficients, int field)
{
    const double fields[] = {coefficients.inputCoeff0, coefficients.inputCoeff1,
                             coefficients.inputCoeff2, coefficients.outputCoeff1,
                             coefficients.outputCoeff2};
    return fields[field];
}

// The coefficients come in by value and the pointers refer to that copy, so the caller's constant
// stays as it was. WithField(kBiquad, 2, 0.0) returns {0.11, -0.22, 0.0, 0.44, -0.55}.
[[nodiscard]] BiquadCoefficients WithField(BiquadCoefficients coefficients, int field, double value)
{
    double* const fields[] = {&coefficients.inputCoeff0, &coefficients.inputCoeff1,
                              &coefficients.inputCoeff2, &coefficients.outputCoeff1,
                              &coefficients.outputCoeff2};
    *fields[field] = value;
    return coefficients;
}

// One entry left out of a record that holds the others: a complete stream resets that field to
// its default and reports the loss, an incremental one keeps the field and succeeds.
TEST(SectionResponseEntriesTest, BiquadMissingEntryTakesItsDefaultOnlyInACompleteStream)
{
    // Each value differs from the stored one and from the default. For inputCoeff1 these are 6.0,
    // -0.22 and 0.0, so the result tells whether the field was kept, read or reset.
    const BiquadCoefficients kStart{5.0, 6.0, 7.0, 8.0, 9.0};
    constexpr double kStartInverseRate = 0.5;
    const struct
    {
        const char* entry;
        int field; // index into b0, b1, b2, a1, a2; -1 for the inverse sample rate
        // Together the defaults describe the identity section: 1 for the first input coefficient
        // and 0 for the rest.
        double defaultValue;
    } kCases[] = {
        {"inputCoeff0", 0, 1.0},  {"inputCoeff1", 1, 0.0},  {"inputCoeff2", 2, 0.0},
        {"outputCoeff1", 3, 0.0}, {"outputCoeff2", 4, 0.0}, {"invSampleRate", -1, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.entry);
        CMemDataObject record;
        ASSERT_TRUE(CBiquadGain(kBiquad, kSectionResponseEntriesInverseRate).Serialize(record));
        // A successful removal also proves that the entry existed under this name. A misspelt name
        // would otherwise leave the record complete.
        ASSERT_TRUE(record.RemoveEntry(c.entry));

        CBiquadGain complete(kStart, kStartInverseRate);
        // The read reports failure, yet the checks below still expect the other five entries in
        // the object: a missing entry must not end the read early.
        EXPECT_FALSE(complete.DeSerialize(record));
        const double completeInverseRate =
            c.field < 0 ? c.defaultValue : kSectionResponseEntriesInverseRate;
        // Without inputCoeff1 this is {0.11, 0.0, 0.33, 0.44, -0.55}. Without the inverse sample
        // rate the coefficients are the stored ones unchanged.
        const BiquadCoefficients completeCoefficients =
            c.field < 0 ? kBiquad : WithField(kBiquad, c.field, c.defaultValue);
        EXPECT_EQ(complete.GetCoefficients(), completeCoefficients);
        EXPECT_EQ(complete.GetInverseSampleRate(), completeInverseRate);

        CBiquadGain incremental(kStart, kStartInverseRate);
        // The same record is read again, so the difference in outcome comes from the kind of
        // stream alone.
        CIncrementalView view(record);
        EXPECT_TRUE(incremental.DeSerialize(view));
        // Without inputCoeff1 this is {0.11, 6.0, 0.33, 0.44, -0.55}: the gap is filled from the
        // object's earlier state.
        const BiquadCoefficients keptCoefficients =
            c.field < 0 ? kBiquad : WithField(kBiquad, c.field, GetField(kStart, c.field));
        EXPECT_EQ(incremental.GetCoefficients(), keptCoefficients);
        EXPECT_EQ(incremental.GetInverseSampleRate(),
                  c.field < 0 ? kStartInverseRate : kSectionResponseEntriesInverseRate);
    }
}

TEST(SectionResponseEntriesTest, FirstOrderMissingEntriesAndWrongTypes)
{
    // Built by hand to mix the cases: one good entry, one of the wrong type, and two that are
    // absent, outputCoeff1 and invSampleRate.
    CMemDataObject record;
    ASSERT_TRUE(record.WriteDouble("inputCoeff0", 0.25));
    // An entry of another type is as good as missing.
    ASSERT_TRUE(record.WriteInt32("inputCoeff1", 3));

    CMonoQuadPhaseShift complete({1.0, 2.0, 3.0}, 0.5);
    EXPECT_FALSE(complete.DeSerialize(record));
    // The good entry is read. The integer 3 is not converted to 3.0: that field goes to 0.0, just
    // like the absent feedback coefficient.
    EXPECT_EQ(complete.GetCoefficients(), (SMonoQuadCoefficients{0.25, 0.0, 0.0}));
    EXPECT_EQ(complete.GetInverseSampleRate(), 0.0);

    CMonoQuadPhaseShift incremental({1.0, 2.0, 3.0}, 0.5);
    CIncrementalView view(record);
    // An entry of the wrong type does not fail an incremental read either: the field keeps 2.0, as
    // if nothing had been sent for it.
    EXPECT_TRUE(incremental.DeSerialize(view));
    EXPECT_EQ(incremental.GetCoefficients(), (SMonoQuadCoefficients{0.25, 2.0, 3.0}));
    EXPECT_EQ(incremental.GetInverseSampleRate(), 0.5);
}

} // namespace
