// A constant shown as a read-only parameter: read anew on every call, silent, never captured, and
// deleted only when the adapter owns it.
#include "Mirren/DataModel/ConstantToCaptureParamAdapter.h"

#include "Mirren/Math/Constant.h"

#include "CaptureProbes.h"
#include "ConvertedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Mirren::DataModel::Objects::CConstantToCaptureParamAdapter;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::Math::CConstant;
using Mirren::Math::IConstant;

// A constant whose value its test changes, as a formula's result changes with its variables;
// it counts its deletions.
class CChangingConstant final : public IConstant
{
public:
    // The reference lets the count outlive the object, so a test can read it after the deletion.
    // The counter must therefore be declared before the constant.
    CChangingConstant(double value, int& deletions) : value(value), deletions(deletions) {}
    ~CChangingConstant() override { ++deletions; }

    [[nodiscard]] double GetValue() const override { return value; }
    // The copy shares the counter, so deleting a copy adds to the same count as deleting the
    // original. The caller owns the returned object.
    [[nodiscard]] IConstant* Clone() const override
    {
        return new CChangingConstant(value, deletions);
    }
    // It answers with the id of CConstant, so code that goes by the id sees a plain constant.
    [[nodiscard]] const char* GetTypeId() const override { return CConstant::kClassId; }
    // Nothing is written, yet the result is success; DeSerialize likewise leaves value as it was.
    [[nodiscard]] bool Serialize(Mirren::Serialization::IWriteDataStream&) const override
    {
        return true;
    }
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream&) override
    {
        return true;
    }

    double value;

private:
    int& deletions;
};

// The adapter hands over a character array that the caller must free. The array form of unique_ptr
// frees it with delete[], after the return value has copied the text.
std::string ConstantToCaptureParamAdapterTextOf(const CConstantToCaptureParamAdapter& adapter)
{
    const std::unique_ptr<const char[]> text(adapter.GetValueAsText());
    return text.get();
}

TEST(ConstantToCaptureParamAdapterTest, WithoutConstantReadsZeroUnderARealDescription)
{
    CConstantToCaptureParamAdapter adapter(nullptr, false);
    EXPECT_EQ(adapter.GetValue(), 0.0);
    EXPECT_EQ(adapter.GetInfo().GetType(), kParamTypeReal);
    EXPECT_EQ(adapter.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0);
    EXPECT_EQ(adapter.GetInfo().GetDefault(), 0.0);
    // Addresses are compared, so both accessors must return the same description and not two equal
    // ones.
    EXPECT_EQ(&adapter.GetConstInfo(), &adapter.GetInfo());
    EXPECT_FALSE(adapter.IsCaptured());
}

TEST(ConstantToCaptureParamAdapterTest, ReadsTheConstantAnewAndStaysSilent)
{
    int deletions = 0;
    // It lives on the stack, so the adapter must be given false: an owning adapter would delete
    // it.
    CChangingConstant constant(1.5, deletions);
    CConstantToCaptureParamAdapter adapter(&constant, false);
    CEventCounter changes(adapter.GetValueChangedEvent());
    CEventCounter begins(adapter.GetBeginCaptureEvent());
    CEventCounter ends(adapter.GetEndCaptureEvent());

    EXPECT_EQ(adapter.GetValue(), 1.5);
    EXPECT_EQ(ConstantToCaptureParamAdapterTextOf(adapter), "1.50");
    // The write goes past the adapter, which gets no notice of it. A value kept from the first
    // read would still give 1.5.
    constant.value = -4.25;
    EXPECT_EQ(adapter.GetValue(), -4.25);
    EXPECT_EQ(ConstantToCaptureParamAdapterTextOf(adapter), "-4.25");

    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_EQ(begins.GetCount(), 0);
    EXPECT_EQ(ends.GetCount(), 0);
    EXPECT_FALSE(adapter.IsCaptured());
}

TEST(ConstantToCaptureParamAdapterTest, DeletesTheConstantOnlyWhenItOwnsIt)
{
    const struct
    {
        bool takeOwnership;
        int deletionsAfterAdapter;
    } kCases[] = {
        {true, 1},
        {false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.takeOwnership);
        int deletions = 0;
        // It is on the heap so that either side can delete it.
        auto* const constant = new CChangingConstant(2.0, deletions);
        {
            CConstantToCaptureParamAdapter adapter(constant, c.takeOwnership);
            EXPECT_EQ(adapter.GetValue(), 2.0);
        }
        // The inner scope has ended, so the adapter's destructor has already run.
        EXPECT_EQ(deletions, c.deletionsAfterAdapter);
        // This deletion raises the count to 1 as well, but only after the check for 0.
        if (!c.takeOwnership)
            delete constant;
    }
}

TEST(ConstantToCaptureParamAdapterTest, ShowsAPlainConstant)
{
    CConstantToCaptureParamAdapter adapter(new CConstant(0.7), true);
    EXPECT_EQ(adapter.GetValue(), 0.7);
    EXPECT_EQ(ConstantToCaptureParamAdapterTextOf(adapter), "0.70");
}

} // namespace
