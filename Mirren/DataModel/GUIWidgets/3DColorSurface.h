// A surface of the data model drawn in a 3D viewer: z = f(x, y) over the normalised model square
// as a grid of quads coloured by height between a low and a high colour.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"

#include <vector>

namespace Mirren::DataModel::GUIWidgets
{

// GUI thread only. Built unbound; the surface viewer is bound afterwards.
class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    enum EDrawStyle
    {
        kPoints = 0,
        kWireframe = 1,
        kSolid = 2,
    };

    // surface may be null.
    explicit C3DColorSurface(Controls::ConstSurface* surface = nullptr);
    ~C3DColorSurface() override;

    [[nodiscard]] Controls::CSurfaceViewer& GetSurfaceViewer() { return surfaceViewer; }
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // 0 points, 1 wireframe, anything else solid.
    void SetDrawStyle(int style);
    [[nodiscard]] int GetDrawStyle() const { return drawStyle; }

protected:
    // Restores filled polygons afterwards, so that later objects are not drawn in the style.
    void DrawContent() override;

private:
    struct CUnitColor
    {
        double red = 0;
        double green = 0;
        double blue = 0;
    };

    [[nodiscard]] CUnitColor HeightColor(double height) const;
    void EmitVertex(double x, double y, double height, const CUnitColor& color) const;

    Controls::CSurfaceViewer surfaceViewer;
    Core::CColor lowColor{0, 0, 0};
    Core::CColor highColor{255, 255, 255};
    int drawStyle = kSolid;
    CHSVColor lowHsv;
    CHSVColor highHsv;
    std::vector<double> columnHeights;
    std::vector<CUnitColor> columnColors;
};

} // namespace Mirren::DataModel::GUIWidgets
