// Two curves of the data model drawn as one space curve in a 3D viewer: (x(t), y(t), t), with a
// translucent band down to the line through the curves' default values.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// GUI thread only. Built unbound; the curve viewers are bound afterwards.
class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    // Either curve may be null.
    C3DXYZCurves(Controls::ConstCurve* xCurve = nullptr, Controls::ConstCurve* yCurve = nullptr);
    ~C3DXYZCurves() override;

    [[nodiscard]] Controls::CCurveViewer& GetXCurveViewer() { return xViewer; }
    [[nodiscard]] Controls::CCurveViewer& GetYCurveViewer() { return yViewer; }
    void SetColor(const Core::CColor& newColor);
    // Samples of t; below 2 nothing is drawn.
    void SetPositionsCount(int count);
    [[nodiscard]] int GetPositionsCount() const { return positionsCount; }

protected:
    void DrawContent() override;

private:
    Controls::CCurveViewer xViewer;
    Controls::CCurveViewer yViewer;
    Core::CColor color{0, 0, 0};
    int positionsCount = 1024;
};

} // namespace Mirren::DataModel::GUIWidgets
