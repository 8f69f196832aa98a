// The 3D grid's lines.
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"

#include <GL/gl.h>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

constexpr int kContinuousLineCount = 11;

struct CGridAxis
{
    float start = 0;
    float end = 0;
    float origin = 0;
    float step = 0;
};

// Calls line(position) at the origin, then outwards up to the end and down to the start.
template<typename Line>
void ForEachGridLine(const CGridAxis& axis, Line line)
{
    for (float at = axis.origin; at < axis.end + axis.step / 4; at += axis.step)
        line(at);
    for (float at = axis.origin - axis.step; at > axis.start - axis.step / 4; at -= axis.step)
        line(at);
}

} // namespace

C3DGrid::C3DGrid()
{
    for (Controls::CParamViewerConfig& axis : axes)
        axis.GetConfigChangedEvent().AddListener(GetNotifyChangedCommand());
}

C3DGrid::~C3DGrid()
{
    for (Controls::CParamViewerConfig& axis : axes)
        axis.GetConfigChangedEvent().RemoveListener(GetNotifyChangedCommand());
}

void C3DGrid::DrawContent()
{
    CGridAxis grid[3];
    for (int i = 0; i < 3; ++i)
    {
        const int count = axes[i].GetEffectivePositionsCount() != -1
                              ? axes[i].GetEffectivePositionsCount()
                              : kContinuousLineCount;
        if (count <= 1)
            return;
        double step = 1.0 / (count - 1);
        const double visible = axes[i].GetVisiblePositionsCount();
        if (visible > 1)
            step = 1.0 / (visible - 1);
        grid[i].step = static_cast<float>(step);
        grid[i].start = static_cast<float>(axes[i].GetStartPosition(false));
        grid[i].end = static_cast<float>(axes[i].GetEndPosition(false));
        grid[i].origin = static_cast<float>(axes[i].GetDefaultPosition(false));
    }
    const CGridAxis& x = grid[0];
    const CGridAxis& y = grid[1];
    const CGridAxis& z = grid[2];
    constexpr float kByteToUnit = 0.003921569f;
    glColor4f(lineColor.red * kByteToUnit, lineColor.green * kByteToUnit,
        lineColor.blue * kByteToUnit, GetOpacity());
    glBegin(GL_LINES);
    ForEachGridLine(x, [&](float at) {
        glVertex3f(at, y.start, z.origin);
        glVertex3f(at, y.end, z.origin);
        glVertex3f(at, y.origin, z.start);
        glVertex3f(at, y.origin, z.end);
    });
    ForEachGridLine(y, [&](float at) {
        glVertex3f(x.start, at, z.origin);
        glVertex3f(x.end, at, z.origin);
        glVertex3f(x.origin, at, z.start);
        glVertex3f(x.origin, at, z.end);
    });
    ForEachGridLine(z, [&](float at) {
        glVertex3f(x.origin, y.start, at);
        glVertex3f(x.origin, y.end, at);
        glVertex3f(x.start, y.origin, at);
        glVertex3f(x.end, y.origin, at);
    });
    glEnd();
}

} // namespace Mirren::DataModel::GUIWidgets
