// Objects put back to their defaults, alone and through nested groups, and the read-only face an
// object is known by.
#include "Mirren/DataModel/ResetToDefaults.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/Math/ConstantFunction.h"

#include "MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureCurve;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Testing::ParamFace;
using Testing::StringFace;
using CurveFace = TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;

const CCaptureDynamicObjectBuilder kBuilder(nullptr, nullptr, nullptr);

CCaptureParam* AddParam(Testing::CGroupDouble& group, const char* name, double defaultValue)
{
    auto* const param = new CCaptureParam();
    param->GetWritableInfo().SetMax(1.0);
    param->GetWritableInfo().SetDefault(defaultValue);
    param->SetValue(1.0);
    group.Add(name, kBuilder.CreateCaptureDynamicObject(static_cast<ParamFace*>(param), true, 0));
    return param;
}

TEST(MetadataResetToDefaultsTest, NestedGroupsAreResetMemberByMember)
{
    Testing::CGroupDouble outer;
    Testing::CGroupDouble inner;
    Testing::CGroupDouble innermost;
    CCaptureParam* const gain = AddParam(outer, "gain", 0.5);
    auto* const text = new CCaptureString();
    text->GetWritableInfo().SetDefault("Strip");
    text->SetValue("Changed");
    outer.Add("name", kBuilder.CreateCaptureDynamicObject(static_cast<StringFace*>(text), true, 0));
    CCaptureParam* const frequency = AddParam(inner, "frequency", 0.25);
    CCaptureParam* const q = AddParam(innermost, "q", 0.75);
    inner.Add("deepest", kBuilder.CreateCaptureDynamicObject(
                             static_cast<IObjectsGroup*>(&innermost), false, 0));
    outer.Add("eq",
              kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&inner), false, 0));
    const std::unique_ptr<Runtime::IDynamicObject> object(
        kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&outer), false, 0));

    EXPECT_TRUE(ResetToDefaults(object.get()));
    EXPECT_EQ(gain->GetValue(), 0.5);
    EXPECT_STREQ(text->GetValue(), "Strip");
    EXPECT_EQ(frequency->GetValue(), 0.25);
    EXPECT_EQ(q->GetValue(), 0.75);
}

// A group that holds itself would recurse without end; the walk stops at a fixed depth.
TEST(MetadataResetToDefaultsTest, GroupThatHoldsItselfIsResetAndTheWalkEnds)
{
    Testing::CGroupDouble group;
    CCaptureParam* const gain = AddParam(group, "gain", 0.5);
    group.Add("self",
              kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));
    const std::unique_ptr<Runtime::IDynamicObject> object(
        kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));

    EXPECT_TRUE(ResetToDefaults(object.get()));
    EXPECT_EQ(gain->GetValue(), 0.5);
}

TEST(MetadataResetToDefaultsTest, WhatCountsAsReset)
{
    Testing::CGroupDouble empty;
    const std::unique_ptr<Runtime::IDynamicObject> group(
        kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&empty), false, 0));
    EXPECT_TRUE(ResetToDefaults(group.get())) << "a group, even an empty one";

    const std::unique_ptr<Runtime::IDynamicObject> readOnlyGroup(
        kBuilder.CreateCaptureDynamicObject(static_cast<IConstObjectsGroup*>(&empty), false, 0));
    EXPECT_FALSE(ResetToDefaults(readOnlyGroup.get())) << "a read-only group cannot be reset";

    auto* const curve = new CCaptureCurve();
    const Math::CConstantFunction flat(0.5);
    curve->SetValue(flat);
    const std::unique_ptr<Runtime::IDynamicObject> curveObject(
        kBuilder.CreateCaptureDynamicObject(static_cast<CurveFace*>(curve), true, 0));
    EXPECT_TRUE(ResetToDefaults(curveObject.get()));
    EXPECT_EQ(curve->GetValue().Evaluate(0.25), curve->GetInfo().GetDefault().Evaluate(0.25));
    EXPECT_NE(curve->GetValue().Evaluate(0.25), 0.5);

    Runtime::CDynamicObject bare;
    EXPECT_FALSE(ResetToDefaults(&bare));
    EXPECT_FALSE(ResetToDefaults(nullptr));
}

TEST(MetadataResetToDefaultsTest, ConstInterfaceIdNamesTheFirstReadOnlyFace)
{
    Testing::CGroupDouble group;
    auto* const param = new CCaptureParam();
    const std::unique_ptr<Runtime::IDynamicObject> paramObject(
        kBuilder.CreateCaptureDynamicObject(static_cast<ParamFace*>(param), true, 0));
    auto* const text = new CCaptureString();
    const std::unique_ptr<Runtime::IDynamicObject> stringObject(kBuilder.CreateCaptureDynamicObject(
        static_cast<TIConstCaptureObject<const char*, Objects::IConstStringInfo>*>(text), true, 0));
    const std::unique_ptr<Runtime::IDynamicObject> groupObject(
        kBuilder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));
    const Runtime::CDynamicObject bare;
    const struct
    {
        const char* label;
        const Runtime::IDynamicObject* object;
        const char* id;
    } kCases[] = {
        {"parameter", paramObject.get(), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
        {"string", stringObject.get(), "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"},
        {"group", groupObject.get(), "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"},
        {"bare", &bare, nullptr},
        {"null", nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(GetConstInterfaceId(c.object), c.id);
    }
}

} // namespace
} // namespace Mirren::DataModel
