// The 3D grid's lines.
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

constexpr int kContinuousLineCount = 11;
// The most lines drawn along one axis, far more than a view has pixels to tell apart. An axis of
// more positions (a skin or a parameter's range may give tens of millions) draws every n-th of
// them, the origin's among them, so that a paint does a bounded amount of work.
constexpr double kMaxLinesPerAxis = 4096;

struct CGridAxis
{
    double start = 0;
    double end = 0;
    double origin = 0;
    double step = 0;
};

// Calls line(position) at the origin, then outwards up to the end and down to the start: at
// origin + k * step while below end + step / 4, and at origin - k * step while above
// start - step / 4. Positions are computed from k, not summed, so that a tiny step cannot stall
// on a position that no longer changes; beyond kMaxLinesPerAxis lines, k steps by a stride.
template<typename Line>
void ForEachGridLine(const CGridAxis& axis, Line line)
{
    const double quarter = axis.step / 4;
    // Lines at k = 0 .. upward - 1, and at k = 1 .. downward below the origin.
    const double upward = std::ceil((axis.end + quarter - axis.origin) / axis.step);
    const double downward = std::ceil((axis.origin - axis.start + quarter) / axis.step) - 1;
    if (!std::isfinite(upward) || !std::isfinite(downward))
        return;
    const double lines = std::max(upward, 0.0) + std::max(downward, 0.0);
    const double stride = std::max(1.0, std::ceil(lines / kMaxLinesPerAxis));
    for (double k = 0; k < upward; k += stride)
        line(axis.origin + k * axis.step);
    for (double k = stride; k <= downward; k += stride)
        line(axis.origin - k * axis.step);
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
        grid[i].step = step;
        grid[i].start = axes[i].GetStartPosition(false);
        grid[i].end = axes[i].GetEndPosition(false);
        grid[i].origin = axes[i].GetDefaultPosition(false);
    }
    const CGridAxis& x = grid[0];
    const CGridAxis& y = grid[1];
    const CGridAxis& z = grid[2];
    constexpr float kByteToUnit = 0.003921569f;
    glColor4f(lineColor.red * kByteToUnit, lineColor.green * kByteToUnit,
        lineColor.blue * kByteToUnit, GetOpacity());
    glBegin(GL_LINES);
    ForEachGridLine(x, [&](double at) {
        glVertex3d(at, y.start, z.origin);
        glVertex3d(at, y.end, z.origin);
        glVertex3d(at, y.origin, z.start);
        glVertex3d(at, y.origin, z.end);
    });
    ForEachGridLine(y, [&](double at) {
        glVertex3d(x.start, at, z.origin);
        glVertex3d(x.end, at, z.origin);
        glVertex3d(x.origin, at, z.start);
        glVertex3d(x.origin, at, z.end);
    });
    ForEachGridLine(z, [&](double at) {
        glVertex3d(x.origin, y.start, at);
        glVertex3d(x.origin, y.end, at);
        glVertex3d(x.start, y.origin, at);
        glVertex3d(x.end, y.origin, at);
    });
    glEnd();
}

} // namespace Mirren::DataModel::GUIWidgets
