// Sub-struct value wrappers: one component of a colour, size or point property shown as a
// parameter; a write hands the whole struct back with the other components as they were, and a
// wrapper missing a member function reads the default and writes nothing.
#include "CaptureProbes.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;
using Testing::CEventCounter;

// A drawer-like object with a colour, a size and a position, which records every struct its
// setters receive.
class CPaintTarget
{
public:
    [[nodiscard]] CColor GetColor() const { return color; }
    void SetColor(const CColor& newColor)
    {
        colorWrites.push_back(newColor);
        color = newColor;
    }
    [[nodiscard]] C2DSize GetSize() const { return size; }
    void SetSize(const C2DSize& newSize)
    {
        sizeWrites.push_back(newSize);
        size = newSize;
    }
    [[nodiscard]] C2DPoint GetPosition() const { return position; }

    CColor color{10, 20, 30, 40};
    C2DSize size{300, 200};
    C2DPoint position{-7, 12};
    std::vector<CColor> colorWrites;
    std::vector<C2DSize> sizeWrites;
};

using CColorComponentWrapper = TParamSubStructWrapper<CPaintTarget, CColor, float>;
using CConstColorComponentWrapper = TConstParamSubStructWrapper<CPaintTarget, CColor, float>;
using CSizeComponentWrapper = TParamSubStructWrapper<CPaintTarget, C2DSize, int>;
using CPositionComponentWrapper = TConstParamSubStructWrapper<CPaintTarget, C2DPoint, int>;

constexpr double kComponentDefault = 0.75;

const Objects::CParamInfo& ComponentInfo()
{
    static const Objects::CParamInfo info(Objects::kParamTypeReal, 0.0, 1.0, kComponentDefault,
                                          "g");
    return info;
}

std::unique_ptr<IParamObject> MakeGreenWrapper(CPaintTarget* target)
{
    return std::unique_ptr<IParamObject>(CreateCaptureValueSubStructWrapper<CColorComponentWrapper>(
        target, ComponentInfo(), &CPaintTarget::GetColor, &CPaintTarget::SetColor,
        &CColor::GetGreen, &CColor::SetGreen, nullptr, nullptr));
}

TEST(SubStructValueWrapperTest, WritingGreenRoundsToAByteAndWritesTheOtherComponentsBack)
{
    const struct
    {
        double written;
        uint8_t green;
    } kCases[] = {
        {0.5, 128},
        {1.5, 255},
        {-0.2, 0},
        {1.0, 255},
        {0.0, 0},
        {0.25, 64},
        {0.998, 254}, // 254.49 in single precision
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        CPaintTarget target;
        const auto green = MakeGreenWrapper(&target);

        green->SetValue(c.written);

        ASSERT_EQ(target.colorWrites.size(), 1u);
        EXPECT_EQ(target.colorWrites[0], (CColor{10, c.green, 30, 40}));
    }
}

TEST(SubStructValueWrapperTest, AComponentReadsAsTheByteOver255)
{
    CPaintTarget target;
    target.color = CColor{0, 128, 255, 0};
    const auto green = MakeGreenWrapper(&target);
    const std::unique_ptr<IConstParamObject> blue(
        CreateConstCaptureValueSubStructWrapper<CConstColorComponentWrapper>(
            &target, ComponentInfo(), &CPaintTarget::GetColor, &CColor::GetBlue, nullptr, nullptr));

    const double read = green->GetValue();

    EXPECT_NEAR(read, 128.0 / 255.0, 1e-7);
    // A float component, widened.
    EXPECT_EQ(static_cast<double>(static_cast<float>(read)), read);
    EXPECT_EQ(blue->GetValue(), 1.0);
    EXPECT_TRUE(target.colorWrites.empty());
}

TEST(SubStructValueWrapperTest, WritingASizesWidthKeepsItsHeight)
{
    CPaintTarget target;
    const std::unique_ptr<IParamObject> width(
        CreateCaptureValueSubStructWrapper<CSizeComponentWrapper>(
            &target, ComponentInfo(), &CPaintTarget::GetSize, &CPaintTarget::SetSize,
            &C2DSize::GetWidth, &C2DSize::SetWidth, nullptr, nullptr));

    width->SetValue(-41.9);

    EXPECT_EQ(target.sizeWrites, (std::vector<C2DSize>{C2DSize{-41, 200}}));
    EXPECT_EQ(width->GetValue(), -41.0);
}

TEST(SubStructValueWrapperTest, ThePositionIsReadOnlyAndEachWrapperReadsItsOwnMember)
{
    static_assert(!std::is_convertible_v<CPositionComponentWrapper*, IParamObject*>,
                  "a position is shown read-only");
    CPaintTarget target;
    const CPositionComponentWrapper x(&target, &CPaintTarget::GetPosition, &C2DPoint::GetX, nullptr,
                                      nullptr);
    const CPositionComponentWrapper y(&target, &CPaintTarget::GetPosition, &C2DPoint::GetY, nullptr,
                                      nullptr);

    EXPECT_EQ(x.GetValue(), -7.0);
    EXPECT_EQ(y.GetValue(), 12.0);
    EXPECT_FALSE(x.IsCaptured());
}

TEST(SubStructValueWrapperTest, AMissingMemberFunctionReadsTheDefaultAndWritesNothing)
{
    const struct
    {
        const char* missing;
        bool hasTarget;
        bool hasTargetGetter;
        bool hasTargetSetter;
        bool hasComponentGetter;
        bool hasComponentSetter;
        bool readsDefault;
        bool writes;
    } kCases[] = {
        {"target", false, true, true, true, true, true, false},
        {"target getter", true, false, true, true, true, true, false},
        {"target setter", true, true, false, true, true, false, false},
        {"component getter", true, true, true, false, true, true, true},
        {"component setter", true, true, true, true, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.missing);
        CPaintTarget target;
        CColorComponentWrapper green(
            c.hasTarget ? &target : nullptr, c.hasTargetGetter ? &CPaintTarget::GetColor : nullptr,
            c.hasTargetSetter ? &CPaintTarget::SetColor : nullptr,
            c.hasComponentGetter ? &CColor::GetGreen : nullptr,
            c.hasComponentSetter ? &CColor::SetGreen : nullptr, nullptr, nullptr);
        green.GetWritableInfo().CopyFrom(&ComponentInfo());
        CEventCounter changed(green.GetValueChangedEvent());

        if (c.readsDefault)
            EXPECT_EQ(green.GetValue(), kComponentDefault);
        else
            EXPECT_NEAR(green.GetValue(), 20.0 / 255.0, 1e-7);
        green.SetValue(0.0);
        green.SetValueFromText("0.5");

        EXPECT_EQ(target.colorWrites.size(), c.writes ? 2u : 0u);
        // The own event tells of every write, whether it reached the target or not.
        EXPECT_EQ(changed.GetCount(), 2);
    }
}

} // namespace
} // namespace Mirren::DataModel
