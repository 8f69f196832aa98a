// The values of a 3D view and of 3D objects, on a real viewer in a window of the headless
// desktop (rendering off-screen): camera values in degrees, what each write redraws and tells,
// ranges, the driver's texts before and after the context exists, and an object's opacity and
// visibility.
#include "Mirren/AppEngine/View3DExposure.h"

#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace View3DExposureTestDetail
{

// A viewer that counts the scenes it paints.
class CCountingViewer final : public GUI::OpenGL::CGUI3DObjectViewer
{
public:
    // The viewer shows an empty composite object, so a paint here depends on the view's own state
    // and not on any shape in the scene.
    CCountingViewer() : CGUI3DObjectViewer(new GUI::OpenGL::C3DCompositeObject()) {}
    int paints = 0;

protected:
    void PaintGL() override
    {
        ++paints;
        CGUI3DObjectViewer::PaintGL();
    }
};

} // namespace View3DExposureTestDetail

using namespace View3DExposureTestDetail;

class View3DExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    using ConstString = ISkinModel::ConstString;

    ~View3DExposureTest() override
    {
        // The model's values work on the viewer, so the model goes first. Left to the default
        // order, the viewer, a member of this class, would be destroyed before the model held by
        // the base class.
        model.reset();
        viewer.reset();
    }

    // Places the viewer inside the 200 by 160 harness window, creates its native window and paints
    // once; after that the driver's texts can be read. It returns false when there is no shown
    // window to create it in.
    bool Show()
    {
        viewer->SetPosition({10, 10});
        viewer->SetSize({120, 90});
        if (!harness.IsShown() || !viewer->CreateInParent(&harness.GetAdapter()))
            return false;
        Redraw();
        return true;
    }
    void Redraw()
    {
        harness.Paint();
        // The viewer has a native window of its own, so it is updated separately after the harness
        // has painted.
        Platform::UpdateWindow(viewer->GetNativeHandle());
    }
    [[nodiscard]] ConstString* FindConstString(const char* id) const
    {
        return model->GetObjects().GetTypedObject<ConstString>(id, false);
    }

    Corvex::Testing::CLightWidgetHarness harness{{200, 160}};
    std::unique_ptr<CCountingViewer> viewer = std::make_unique<CCountingViewer>();
};

TEST_F(View3DExposureTest, ARotationIsWrittenInDegreesRedrawsAndTellsOnlyAChange)
{
    // An id gets an object only if the skin refers to it, so the ids looked up below are named
    // before the exposure runs.
    Refer({"v.transform.rx", "v.x_ratio", "v.transform.tz", "v.vendor", "v.renderer",
           "v.version"});
    // The attribute is applied to the viewer during the exposure, before there is a window: the
    // text "-5" becomes a translation of -5.0, and the same number is the parameter's default at
    // the end of the test.
    ASSERT_TRUE(ExposeView3DValues(*factory, Attributes({{"id", "v"}, {"transform.tz", "-5"}}),
                                   *viewer));
    EXPECT_EQ(viewer->GetTranslationZ(), -5.0f);
    // Before the context exists the driver's texts are empty.
    for (const char* id : {"v.vendor", "v.renderer", "v.version"})
    {
        ASSERT_NE(FindConstString(id), nullptr) << id;
        EXPECT_STREQ(FindConstString(id)->GetValue(), "") << id;
    }
    ASSERT_TRUE(Show());
    EXPECT_STRNE(FindConstString("v.vendor")->GetValue(), "");
    EXPECT_STREQ(FindConstString("v.renderer")->GetValue(), viewer->GetRenderer());
    EXPECT_STREQ(FindConstString("v.version")->GetValue(), viewer->GetVersion());

    Param* const rx = FindParam("v.transform.rx");
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->GetInfo().GetMin(), -180.0);
    EXPECT_EQ(rx->GetInfo().GetMax(), 180.0);
    Testing::CExposureCountingCommand rotationTold, valueTold;
    viewer->GetRotationXEvent().AddListener(rotationTold);
    rx->GetValueChangedEvent().AddListener(valueTold);
    const int paintsBefore = viewer->paints;
    rx->SetValue(90.0);
    Redraw();
    // The angle may come back slightly rounded, hence the tolerance; the ratio 0.5 further down is
    // held exactly by a float and is compared exactly.
    EXPECT_NEAR(rx->GetValue(), 90.0, 1e-4);
    EXPECT_EQ(rotationTold.runs, 1);
    EXPECT_GE(valueTold.runs, 1);
    EXPECT_GT(viewer->paints, paintsBefore);
    const int toldAfterFirst = rotationTold.runs;
    // Writing back the value just read, rather than 90.0, keeps rounding from counting as a
    // change, so the count must stay where it was.
    rx->SetValue(rx->GetValue());
    EXPECT_EQ(rotationTold.runs, toldAfterFirst);
    // The counting commands are locals, while the viewer and the model live on until the fixture
    // is destroyed, so they are taken off before the test returns.
    viewer->GetRotationXEvent().RemoveListener(rotationTold);
    rx->GetValueChangedEvent().RemoveListener(valueTold);

    Param* const ratio = FindParam("v.x_ratio");
    ASSERT_NE(ratio, nullptr);
    Testing::CExposureCountingCommand ratioTold;
    ratio->GetValueChangedEvent().AddListener(ratioTold);
    const int paintsBeforeRatio = viewer->paints;
    ratio->SetValue(0.5);
    Redraw();
    EXPECT_EQ(viewer->GetRatioX(), 0.5f);
    EXPECT_EQ(ratioTold.runs, 1);
    EXPECT_GT(viewer->paints, paintsBeforeRatio);
    ratio->GetValueChangedEvent().RemoveListener(ratioTold);

    Param* const tz = FindParam("v.transform.tz");
    ASSERT_NE(tz, nullptr);
    EXPECT_EQ(tz->GetInfo().GetMin(), -20.0);
    EXPECT_EQ(tz->GetInfo().GetMax(), 0.0);
    EXPECT_EQ(tz->GetInfo().GetDefault(), -5.0);
}

TEST_F(View3DExposureTest, AnObjectsOpacityAndVisibilityAreAppliedThenExposed)
{
    GUI::OpenGL::C3DCompositeObject object;
    Refer({"o.opacity", "o.visible"});
    // The attributes are applied to the object first and the parameters are built from the result,
    // which is why 0.25 is also the default read below.
    ASSERT_TRUE(Expose3DObjectValues(
        *factory, Attributes({{"id", "o"}, {"opacity", "0.25"}, {"visible", "false"}}), object));
    EXPECT_EQ(object.GetOpacity(), 0.25f);
    EXPECT_FALSE(object.IsVisible());
    Param* const opacity = FindParam("o.opacity");
    Param* const visible = FindParam("o.visible");
    ASSERT_TRUE(opacity != nullptr && visible != nullptr);
    EXPECT_EQ(opacity->GetInfo().GetDefault(), 0.25);
    EXPECT_EQ(visible->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(TextOf(visible->GetInfo(), 1.0), "true");
    opacity->SetValue(0.75);
    EXPECT_EQ(object.GetOpacity(), 0.75f);
    visible->SetValue(1.0);
    EXPECT_TRUE(object.IsVisible());
}

TEST_F(View3DExposureTest, NothingWithoutIdOrReferences)
{
    GUI::OpenGL::C3DCompositeObject object;
    Refer({"v.vendor"});
    // Here the reference exists but the id is missing; in the next call the id exists but nothing
    // refers to it. Both return true, because having nothing to expose is not a failure.
    EXPECT_TRUE(ExposeView3DValues(*factory, Attributes({}), *viewer));
    EXPECT_TRUE(Expose3DObjectValues(*factory, Attributes({{"id", "o"}}), object));
    EXPECT_TRUE(ObjectIds().empty());
}

} // namespace Mirren::AppEngine
