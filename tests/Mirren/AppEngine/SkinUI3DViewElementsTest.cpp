// The 3D view elements through the builder: the viewer's starting camera, the 3D container that
// nests objects, the refusals outside a viewer or inside another, the objects' settings and the
// camera values a persistent viewpoint saves.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/3DGLScriptObject.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "tests/Mirren/AppEngine/ActionElementsTestSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

namespace View3DTestWidgets = DataModel::GUIWidgets;
using GUI::OpenGL::CGUI3DObjectViewer;

// Each test drives the handler directly, calling the start and end of every element in the order a
// parser would. Each start, refused or not, needs its matching end to keep the handler's stacks
// balanced.
class SkinUI3DViewElementsTest : public ::testing::Test, protected Testing::CSkinUIBuilderTestBase
{
protected:
    // Sends the messages of the model's objects to the same log that the tests search.
    SkinUI3DViewElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    // Runs before the base class and its members are destroyed, so the unloading still finds them
    // in place.
    ~SkinUI3DViewElementsTest() override { skinData.Unload(); }

    using CAttributes = Containers::IConstNamedAttributes;

    // Starts a VIEW_3D and answers its viewer (null when refused); the caller ends it.
    CGUI3DObjectViewer* StartViewer(const Containers::CNamedAttributes& attributes,
                                    bool* result = nullptr)
    {
        // The current level is read even when the start was refused. The cast then decides: a
        // level whose widget is no viewer gives null. The bool result is separate, so a test can
        // check both.
        const bool isBuilt = handler.StartView3D(attributes);
        if (result != nullptr)
            *result = isBuilt;
        return dynamic_cast<CGUI3DObjectViewer*>(handler.GetCurrentLevel().widget);
    }

    // One 3D object element, started and ended; the object it made current.
    GUI::OpenGL::I3DObject* Build3DObject(bool (CSkinUIElementsHandler::*start)(const CAttributes&),
                                          const Containers::CNamedAttributes& attributes,
                                          bool* result = nullptr)
    {
        // The start method comes in as a member pointer, so one helper serves grids, surfaces,
        // curves and script objects.
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        // Has to be read before On3DObjectEnd, which makes the enclosing object current again.
        // When no object was made, this is the enclosing one: null outside a viewer, the viewer's
        // root inside. The caller does not own the pointer.
        GUI::OpenGL::I3DObject* const object = handler.GetCurrent3DObject();
        handler.On3DObjectEnd();
        return object;
    }
};

TEST_F(SkinUI3DViewElementsTest, AViewerWithoutTransformLooksFromDepthMinusTwo)
{
    // Compared again after the end, to show that the viewer left nothing on the handler's stacks.
    const CSkinUIElementsHandler::CDepths before = handler.GetDepths();
    bool result = false;
    CGUI3DObjectViewer* const viewer = StartViewer(BuilderAttributes({}), &result);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(result);
    // The root is current as soon as the viewer starts, so the objects that follow are nested in
    // it.
    EXPECT_EQ(handler.GetCurrent3DObject(), &viewer->GetRoot());
    EXPECT_FLOAT_EQ(viewer->GetTranslationX(), 0.0f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationY(), 0.0f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationZ(), -2.0f);
    // The angles get an absolute tolerance. EXPECT_FLOAT_EQ allows four units in the last place,
    // which around zero is next to nothing, so the slightest rounding would fail it.
    EXPECT_NEAR(viewer->GetRotationX(), 0.0f, 1e-4);
    EXPECT_NEAR(viewer->GetRotationY(), 0.0f, 1e-4);
    EXPECT_NEAR(viewer->GetRotationZ(), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(viewer->GetRatioX(), 1.0f);
    EXPECT_FLOAT_EQ(viewer->GetRatioZ(), 1.0f);
    handler.OnView3DEnd();
    EXPECT_EQ(handler.GetCurrent3DObject(), nullptr);
    EXPECT_EQ(handler.GetDepths(), before);
}

TEST_F(SkinUI3DViewElementsTest, AViewerTakesItsCameraFromItsAttributes)
{
    // Attributes that are given replace single values: tz goes from the default -2 to -5, while
    // the y ratio, not given, stays 1.
    CGUI3DObjectViewer* const viewer =
        StartViewer(BuilderAttributes({{"x_ratio", "0.5"},
                                       {"transform.tz", "-5"},
                                       {"transform.tx", "1.5"},
                                       {"transform.ry", "30"}}));
    ASSERT_NE(viewer, nullptr);
    EXPECT_FLOAT_EQ(viewer->GetRatioX(), 0.5f);
    EXPECT_FLOAT_EQ(viewer->GetRatioY(), 1.0f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationX(), 1.5f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationZ(), -5.0f);
    EXPECT_NEAR(viewer->GetRotationY(), 30.0f, 1e-3);
    handler.OnView3DEnd();
}

TEST_F(SkinUI3DViewElementsTest, MisplacedElementsAreRefusedAndLeaveTheStacksBalanced)
{
    const CSkinUIElementsHandler::CDepths before = handler.GetDepths();
    // Set to true beforehand, so the later check for false proves that the refused start wrote its
    // answer.
    bool result = true;
    // There is no enclosing object here, so the helper answers null. It still ends the element,
    // and the depths come out balanced.
    EXPECT_EQ(Build3DObject(&CSkinUIElementsHandler::StartGrid3D, BuilderAttributes({}), &result),
              nullptr);
    EXPECT_FALSE(result);
    EXPECT_TRUE(IsLogged(Core::kMessageTypeError, "Cannot create 3D Object outside of a 3D Viewer"));
    EXPECT_EQ(handler.GetDepths(), before);

    CGUI3DObjectViewer* const outer = StartViewer(BuilderAttributes({}));
    ASSERT_NE(outer, nullptr);
    // Taken with the outer viewer open. The refused inner viewer has to bring the stacks back to
    // this state, not to the empty one.
    const CSkinUIElementsHandler::CDepths inside = handler.GetDepths();
    result = true;
    EXPECT_FALSE(handler.StartView3D(BuilderAttributes({})));
    EXPECT_TRUE(IsLogged(Core::kMessageTypeError, "Cannot instantiate a 3D viewer within another"));
    EXPECT_EQ(handler.GetCurrent3DObject(), &outer->GetRoot());
    // Ends the refused inner viewer. It must not close the outer one, whose root stays current
    // until the second end.
    handler.OnView3DEnd();
    EXPECT_EQ(handler.GetDepths(), inside);
    EXPECT_EQ(handler.GetCurrent3DObject(), &outer->GetRoot());
    handler.OnView3DEnd();
    EXPECT_EQ(handler.GetDepths(), before);
}

TEST_F(SkinUI3DViewElementsTest, ObjectsTakeTheirSettingsInsideAViewer)
{
    CGUI3DObjectViewer* const viewer = StartViewer(BuilderAttributes({}));
    ASSERT_NE(viewer, nullptr);
    // Names are matched with their case: "Points" is not "points" and falls back to 2, the same
    // value that "solid" and an absent attribute give.
    const std::pair<const char*, int> styles[] = {
        {"points", 0}, {"wireframe", 1}, {"solid", 2}, {"Points", 2}};
    for (const auto& [text, style] : styles)
    {
        auto* const surface = dynamic_cast<View3DTestWidgets::C3DColorSurface*>(Build3DObject(
            &CSkinUIElementsHandler::StartColorSurface3D, BuilderAttributes({{"draw_style", text}})));
        ASSERT_NE(surface, nullptr) << text;
        EXPECT_EQ(surface->GetDrawStyle(), style) << text;
    }
    auto* const plain = dynamic_cast<View3DTestWidgets::C3DColorSurface*>(
        Build3DObject(&CSkinUIElementsHandler::StartColorSurface3D, BuilderAttributes({})));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDrawStyle(), 2);

    auto* const curves = dynamic_cast<View3DTestWidgets::C3DXYZCurves*>(
        Build3DObject(&CSkinUIElementsHandler::StartXYCurves3D, BuilderAttributes({})));
    ASSERT_NE(curves, nullptr);
    // The count when the attribute is absent; the next object replaces it with 64.
    EXPECT_EQ(curves->GetPositionsCount(), 1024);
    auto* const counted = dynamic_cast<View3DTestWidgets::C3DXYZCurves*>(Build3DObject(
        &CSkinUIElementsHandler::StartXYCurves3D, BuilderAttributes({{"positions_count", "64"}})));
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->GetPositionsCount(), 64);

    auto* const hidden = Build3DObject(&CSkinUIElementsHandler::StartGrid3D,
                                       BuilderAttributes({{"visible", "false"}}));
    // The cast confirms that a grid was made and that the pointer is not simply the viewer's root.
    ASSERT_NE(dynamic_cast<View3DTestWidgets::C3DGrid*>(hidden), nullptr);
    EXPECT_FALSE(hidden->IsVisible());
    // After the objects above have ended, the root is current again, so they were built side by
    // side and not inside one another.
    EXPECT_EQ(handler.GetCurrent3DObject(), &viewer->GetRoot());
    handler.OnView3DEnd();
}

// The result of the start is dropped, since the failure is expected later: BuildModel, run once
// the viewer has ended, refuses the curves that have no binding and logs an error.
TEST_F(SkinUI3DViewElementsTest, AnUnboundObjectFailsTheLink)
{
    ASSERT_NE(StartViewer(BuilderAttributes({})), nullptr);
    (void)Build3DObject(&CSkinUIElementsHandler::StartXYCurves3D, BuilderAttributes({}));
    handler.OnView3DEnd();
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
    EXPECT_FALSE(Messages(Core::kMessageTypeError).empty());
}

TEST_F(SkinUI3DViewElementsTest, APersistentViewpointSavesTheCameraValuesTheSkinUses)
{
    // The references decide what can be saved. For "v", rx and tz are named and become persistent,
    // while ry is not named and stays out.
    Refer({"v.transform.rx", "v.transform.tz", "w.transform.rx", "v.draw_style"});
    ASSERT_NE(StartViewer(BuilderAttributes({{"id", "v"}, {"persistent_viewpoint", "1"}})),
              nullptr);
    handler.OnView3DEnd();
    // The counterpart without persistent_viewpoint: its rx is referred to and exists as a
    // parameter, as the last check shows, but is not saved.
    ASSERT_NE(StartViewer(BuilderAttributes({{"id", "w"}})), nullptr);
    handler.OnView3DEnd();
    const CSkinModelExposure& persistent = handler.GetModelFactory().GetPersistentIds();
    EXPECT_TRUE(persistent.IsExposed("v.transform.rx"));
    EXPECT_TRUE(persistent.IsExposed("v.transform.tz"));
    EXPECT_FALSE(persistent.IsExposed("v.transform.ry"));
    EXPECT_FALSE(persistent.IsExposed("w.transform.rx"));
    EXPECT_NE(FindParam("w.transform.rx"), nullptr);
}

// Counts the changes a 3D object reports.
class C3DChangeCounter final : public Core::ICommand
{
public:
    // Runs once for each change reported, so the count also shows a change that is reported twice.
    void Execute() override { ++changes; }
    int changes = 0;
};

TEST_F(SkinUI3DViewElementsTest, AScriptObjectNeedsAnEngineAndAScript)
{
    CGUI3DObjectViewer* const viewer = StartViewer(BuilderAttributes({}));
    ASSERT_NE(viewer, nullptr);
    bool result = false;
    // With no script engine the element is skipped, not failed: the error is logged and the start
    // answers true, but no object is made, so the root is still the current one.
    EXPECT_EQ(Build3DObject(&CSkinUIElementsHandler::StartGLObject3D,
                            BuilderAttributes({{"id", "gl"}, {"render_script", "Draw();"}}),
                            &result),
              &viewer->GetRoot());
    EXPECT_TRUE(result);
    EXPECT_TRUE(IsLogged(Core::kMessageTypeError, "no script engine available, cannot use script."));

    // The factory is a local that the model factory merely points to, so the pointer is set back
    // to null before the test ends.
    Testing::CJournalScriptEngineFactory engines;
    (void)handler.GetModelFactory().ExchangeScriptEngineFactory(&engines);
    // The casts give both entries one type; without them the loop could not deduce a common type
    // from a literal and nullptr.
    for (const char* empty : {static_cast<const char*>(""), static_cast<const char*>(nullptr)})
    {
        result = true;
        // The null case leaves the attribute out altogether, which has to be treated like an empty
        // script.
        const auto attributes = empty != nullptr
                                    ? BuilderAttributes({{"id", "gl"}, {"render_script", empty}})
                                    : BuilderAttributes({{"id", "gl"}});
        EXPECT_EQ(Build3DObject(&CSkinUIElementsHandler::StartGLObject3D, attributes, &result),
                  &viewer->GetRoot());
        // Unlike a missing engine, a missing script is a failure of the element.
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(CountLogged(Core::kMessageTypeError, "render_script attribute is empty"), 2u);
    // The script is checked before the engine is touched: not even the "OpenGL" module was asked
    // for.
    EXPECT_TRUE(engines.journal.calls.empty());
    handler.OnView3DEnd();
    (void)handler.GetModelFactory().ExchangeScriptEngineFactory(nullptr);
}

TEST_F(SkinUI3DViewElementsTest, AScriptObjectRunsItsCompiledScriptUntilDisconnected)
{
    Testing::CJournalScriptEngineFactory engines;
    (void)handler.GetModelFactory().ExchangeScriptEngineFactory(&engines);
    Refer({"gl.Invalidate"});
    CGUI3DObjectViewer* const viewer = StartViewer(BuilderAttributes({}));
    ASSERT_NE(viewer, nullptr);
    bool result = false;
    auto* const object = dynamic_cast<C3DGLScriptObject*>(
        Build3DObject(&CSkinUIElementsHandler::StartGLObject3D,
                      BuilderAttributes({{"id", "gl"}, {"render_script", "Draw();"}}), &result));
    // Ended before the assertions on the object, since a failing ASSERT leaves the test at once
    // and would skip this call. The object stays usable afterwards.
    handler.OnView3DEnd();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(result);
    // The "OpenGL" module is in use before the script is compiled.
    ASSERT_EQ(engines.journal.calls.size(), 2u);
    EXPECT_EQ(engines.journal.calls[0], "module OpenGL");
    // A test for the beginning of the entry: rfind with position 0 gives 0 only when the text
    // starts with this prefix. It holds the script and the object's id; what follows the second
    // bar is left open and printed on failure.
    EXPECT_EQ(engines.journal.calls[1].rfind("command Draw();|gl|", 0), 0u)
        << engines.journal.calls[1];
    ASSERT_NE(object->GetScript(), nullptr);
    object->GetScript()->Execute();
    EXPECT_EQ(engines.journal.calls.back(), "run Draw();");

    C3DChangeCounter counter;
    object->GetChangedEvent().AddListener(counter);
    DataModel::Objects::IConstAction* const invalidate = FindAction("gl.Invalidate");
    ASSERT_NE(invalidate, nullptr);
    // The action found by name also carries a description; the cast reaches it, and its name comes
    // without the "gl." prefix.
    auto* const described = dynamic_cast<DataModel::Objects::IConstActionWrapper*>(invalidate);
    ASSERT_NE(described, nullptr);
    ASSERT_NE(described->GetInfo(), nullptr);
    EXPECT_STREQ(described->GetInfo()->GetName(), "Invalidate");
    invalidate->Execute();
    // Invalidate runs no script of its own here; it shows as exactly one reported change of the
    // object.
    EXPECT_EQ(counter.changes, 1);
    // The counter is a local, while the object lives on until the skin data is unloaded, so the
    // listener has to be taken off before the counter goes.
    object->GetChangedEvent().RemoveListener(counter);

    // The script is released here while the object itself stays readable. This comes before the
    // engine factory goes out of scope, which happens ahead of the unloading in the fixture's
    // destructor.
    skinData.Disconnect();
    EXPECT_EQ(object->GetScript(), nullptr);
    (void)handler.GetModelFactory().ExchangeScriptEngineFactory(nullptr);
}

} // namespace
} // namespace Mirren::AppEngine
