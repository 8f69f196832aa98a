// A grid in a 3D viewer: the planes x = x0, y = y0 and z = z0 through the default point of three
// parameter axes, each carrying one line per axis position, stepping outwards from that point.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// GUI thread only. The axis configurations are bound to descriptions afterwards.
class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DGrid();
    ~C3DGrid() override;

    [[nodiscard]] Controls::CParamViewerConfig& GetXAxisConfig() { return axes[0]; }
    [[nodiscard]] Controls::CParamViewerConfig& GetYAxisConfig() { return axes[1]; }
    [[nodiscard]] Controls::CParamViewerConfig& GetZAxisConfig() { return axes[2]; }

protected:
    void DrawContent() override;

private:
    Controls::CParamViewerConfig axes[3];
    Core::CColor lineColor{225, 225, 225};
};

} // namespace Mirren::DataModel::GUIWidgets
