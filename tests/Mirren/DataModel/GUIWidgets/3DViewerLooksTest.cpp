// A 3D viewer with a colour surface, a grid and space curves as the window shows it, at the
// default view and after a rotation, compared with reference images.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Objects::CParamInfo;

// Both comparisons share this tolerance, so loosening it for one view loosens it for the other as
// well.
constexpr Corvex::Testing::CImageTolerance kRenderedViewerTolerance{24, 0.02};

TEST(ViewerLooks, SurfaceGridAndCurvesAtTheDefaultViewAndRotated)
{
    Corvex::Testing::CLightWidgetHarness harness({240, 200});
    const CParamInfo unitAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    Objects::CCaptureSurface surfaceModel(
        Math::TBinaryFunction<&Math::FunctionsLibrary::Average>::GetInstance(), false);
    surfaceModel.GetWritableInfo().SetXInfo(unitAxis);
    surfaceModel.GetWritableInfo().SetYInfo(unitAxis);
    // The average of two values in 0 to 1 is at most 1, so over a range of 2 the surface climbs
    // only to half the height of the unit cube.
    surfaceModel.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 2.0, 0.0));
    Objects::CCaptureCurve xCurve, yCurve;
    // With the same unit ranges for x and y, the curve runs along the diagonal of the cube.
    for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve})
    {
        curve->GetWritableInfo().SetInputInfo(unitAxis);
        curve->GetWritableInfo().SetValueInfo(unitAxis);
    }

    auto* const root = new GUI::OpenGL::C3DCompositeObject;
    GUI::OpenGL::CGUI3DObjectViewer viewer(root);
    auto* const surface = new C3DColorSurface(&surfaceModel);
    root->AddChild(surface, nullptr);
    surface->SetLowColor({0, 0, 160});
    surface->SetHighColor({255, 200, 0});
    // Sixteen positions on each axis give 15 x 15 = 225 quads.
    surface->GetSurfaceViewer().GetXAxisConfig().SetPositionsCount(16);
    surface->GetSurfaceViewer().GetYAxisConfig().SetPositionsCount(16);
    auto* const grid = new C3DGrid;
    root->AddChild(grid, nullptr);
    grid->GetXAxisConfig().SetParamInfo(&unitAxis);
    grid->GetYAxisConfig().SetParamInfo(&unitAxis);
    grid->GetZAxisConfig().SetParamInfo(&unitAxis);
    grid->SetOpacity(0.6f);
    auto* const curves = new C3DXYZCurves(&xCurve, &yCurve);
    root->AddChild(curves, nullptr);
    curves->SetColor({255, 64, 64});
    curves->SetPositionsCount(64);
    // The objects fill the cube from 0 to 1, so moving the root by half a unit puts its centre at
    // the origin, and the view turns about the middle instead of a corner.
    root->SetPosition(-0.5f, -0.5f, -0.5f);

    viewer.SetPosition({0, 0});
    viewer.SetSize({240, 200});
    ASSERT_TRUE(harness.IsShown() && viewer.CreateInParent(&harness.GetAdapter()));
    viewer.SetDefaultTranslationZ(-2.5f);
    viewer.SetDefaultRotationX(-60);
    // Called after both defaults are set, so that the first image is taken from them.
    viewer.ResetView();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(harness.Capture().get(),
        "gui/opengl/viewer-surface-grid-curves.png", kRenderedViewerTolerance));
    // Only the Z and Y angles are set here; the view is not reset between the two images, so the
    // second one builds on the first.
    viewer.SetRotationZ(40);
    viewer.SetRotationY(20);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(harness.Capture().get(),
        "gui/opengl/viewer-surface-grid-curves-rotated.png", kRenderedViewerTolerance));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
