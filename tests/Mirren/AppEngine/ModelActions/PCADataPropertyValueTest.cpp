// The PCA value: its stored form round trips and is analysed again on reading, it is made by the
// runtime factory under its class id, and counts that do not fit the data fail cleanly.
#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

// Four samples of three variables, spread in every direction.
CPCADataPropertyValue MakeAnalysedValue()
{
    CPCADataPropertyValue value;
    // Reset sets the number of variables, so it comes before AddSample, whose rows must hold three
    // numbers here.
    value.Reset(3);
    const double kSamples[][3] = {
        {0.1, 0.9, 0.3}, {0.8, 0.2, 0.4}, {0.5, 0.5, 0.9}, {0.3, 0.1, 0.2}};
    for (const auto& sample : kSamples)
        EXPECT_TRUE(value.AddSample(sample));
    // Analyze runs after the last sample, because the model and the plane that the tests read must
    // rest on all four.
    value.Analyze();
    return value;
}

// Samples go in one by one but are stored by variable: (1, 2), (3, 4), (5, 6) become 1, 3, 5 for
// the first variable, followed by 2, 4, 6 for the second.
TEST(PCADataPropertyValueTest, TheStoredFormHoldsTheSamplesVariableAfterVariable)
{
    CPCADataPropertyValue value;
    value.Reset(2);
    ASSERT_TRUE(value.AddSample(std::vector<double>{1.0, 2.0}));
    ASSERT_TRUE(value.AddSample(std::vector<double>{3.0, 4.0}));
    ASSERT_TRUE(value.AddSample(std::vector<double>{5.0, 6.0}));
    Serialization::CMemDataObject stream;
    // The value was not analysed before this call: storing needs the samples alone.
    ASSERT_TRUE(value.Serialize(stream));
    std::int64_t variables = 0;
    std::int64_t values = 0;
    ASSERT_TRUE(stream.ReadInt64("variables_count", variables));
    ASSERT_TRUE(stream.ReadInt64("values_count", values));
    EXPECT_EQ(variables, 2);
    EXPECT_EQ(values, 3);
    std::vector<double> data(6);
    // The buffer has room for exactly 2 * 3 doubles, and the size must still be that after the
    // read.
    std::uint64_t size = data.size() * sizeof(double);
    ASSERT_TRUE(stream.ReadBytesInto("binary_data", data.data(), size));
    EXPECT_EQ(size, 6 * sizeof(double));
    EXPECT_EQ(data, (std::vector<double>{1.0, 3.0, 5.0, 2.0, 4.0, 6.0}));
}

// The stored form carries no analysis, so the copy has to compute its own. The same samples in the
// same order must lead to the same doubles, which is why the results are compared without a
// tolerance.
TEST(PCADataPropertyValueTest, ARoundTripAnalysesAgainAndComparesEqual)
{
    const CPCADataPropertyValue value = MakeAnalysedValue();
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(value.Serialize(stream));

    // Made as a stored state makes it: by the runtime factory under the class id.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> read(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateObject(CPCADataPropertyValue::kClassId,
                                  DataModel::Objects::IDynamicPropertyValue::kInterfaceId)));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), CPCADataPropertyValue::kClassId);
    ASSERT_TRUE(read->DeSerialize(stream));
    // Asked from both sides, since a comparison that looks at one side's data alone could pass in
    // one direction and fail in the other.
    EXPECT_TRUE(read->IsEqual(value));
    EXPECT_TRUE(value.IsEqual(*read));

    // The cast down to the concrete class is valid because the pointer was asked for under that
    // class's own id.
    const auto* const copy = static_cast<const CPCADataPropertyValue*>(
        read->GetInterface(CPCADataPropertyValue::kClassId));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetModel().ProjectAll(), value.GetModel().ProjectAll());
    EXPECT_EQ(copy->GetModel().ExplainedVariance(2), value.GetModel().ExplainedVariance(2));
    // Synthesize writes one number per variable into the caller's buffer, so both buffers are
    // sized for three before the call.
    std::vector<double> fromCopy(3);
    std::vector<double> fromValue(3);
    EXPECT_EQ(copy->GetPlane().Synthesize(0.4, 0.6, fromCopy),
              value.GetPlane().Synthesize(0.4, 0.6, fromValue));
    EXPECT_EQ(fromCopy, fromValue);

    // Clone hands over a new object that the caller must delete.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    EXPECT_TRUE(clone->IsEqual(value));
}

TEST(PCADataPropertyValueTest, ValuesThatDifferDoNotCompareEqual)
{
    const CPCADataPropertyValue value = MakeAnalysedValue();
    CPCADataPropertyValue other = MakeAnalysedValue();
    // Both values start from the same four samples, so it is the fifth one that must tell them
    // apart.
    ASSERT_TRUE(other.AddSample(std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_FALSE(value.IsEqual(other));
    CPCADataPropertyValue empty;
    EXPECT_FALSE(value.IsEqual(empty));
}

TEST(PCADataPropertyValueTest, NoValuesGiveAnEmptyModel)
{
    // The stream gets no "binary_data" entry: with a count of zero, reading must succeed without
    // one. The "no data" case of the next test counts three values and must fail.
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(stream.WriteInt64("variables_count", 3));
    ASSERT_TRUE(stream.WriteInt64("values_count", 0));
    // Reading starts from a filled value, so the checks also show that the earlier samples and
    // model are dropped.
    CPCADataPropertyValue value = MakeAnalysedValue();
    ASSERT_TRUE(value.DeSerialize(stream));
    EXPECT_EQ(value.GetSamplesCount(), 0);
    EXPECT_TRUE(value.GetModel().ProjectAll().empty());
}

TEST(PCADataPropertyValueTest, CountsThatDoNotFitTheDataFailAndLeaveTheValueEmpty)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::vector<double> sixValues(6, 0.5);
    // How the large counts go wrong: 2^32 * 2^32 is 2^64, which wraps to 0 in 64 bits; 2 * (kMax /
    // 2) is 2^63 - 2, which still fits as a count but not once multiplied by the 8 bytes of a
    // double; 2^31 + 1 does not fit a signed 32-bit int. The small ones simply disagree with the
    // six doubles written: 2 * 2 is 4 and 2 * 4 is 8.
    const struct
    {
        const char* label;
        std::int64_t variables;
        std::int64_t values;
        // The number of doubles really written, whatever the counts claim; at most six, the size
        // of sixValues.
        std::size_t dataValues;
    } kCases[] = {
        {"negative variables", -2, 3, 6},
        {"negative values", 2, -3, 6},
        {"a product beyond 64 bits", 1LL << 32, 1LL << 32, 6},
        {"bytes beyond 64 bits", 2, kMax / 2, 6},
        {"variables beyond the model", (1LL << 31) + 1, 1, 6},
        {"more data than counted", 2, 2, 6},
        {"less data than counted", 2, 4, 6},
        {"no data", 2, 3, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        Serialization::CMemDataObject stream;
        ASSERT_TRUE(stream.WriteInt64("variables_count", c.variables));
        ASSERT_TRUE(stream.WriteInt64("values_count", c.values));
        // For zero the entry is left out altogether, so the read meets a missing entry and not an
        // empty one.
        if (c.dataValues > 0)
        {
            ASSERT_TRUE(
                stream.WriteBytes("binary_data", sixValues.data(), c.dataValues * sizeof(double)));
        }
        // A filled value again: a failed read must clear the old samples and model instead of
        // keeping them.
        CPCADataPropertyValue value = MakeAnalysedValue();
        EXPECT_FALSE(value.DeSerialize(stream));
        EXPECT_EQ(value.GetSamplesCount(), 0);
        EXPECT_TRUE(value.GetSamples().empty());
        EXPECT_TRUE(value.GetModel().ProjectAll().empty());
    }
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing
