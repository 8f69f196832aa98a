// The 3D curves' line and band.
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"

#include <GL/gl.h>

namespace Mirren::DataModel::GUIWidgets
{

C3DXYZCurves::C3DXYZCurves(Controls::ConstCurve* xCurve, Controls::ConstCurve* yCurve)
    : xViewer(xCurve), yViewer(yCurve)
{
    // Both viewers share one command, so a change in either curve announces a change of the whole
    // object.
    xViewer.GetChangedEvent().AddListener(GetNotifyChangedCommand());
    yViewer.GetChangedEvent().AddListener(GetNotifyChangedCommand());
}

C3DXYZCurves::~C3DXYZCurves()
{
    xViewer.GetChangedEvent().RemoveListener(GetNotifyChangedCommand());
    yViewer.GetChangedEvent().RemoveListener(GetNotifyChangedCommand());
}

void C3DXYZCurves::SetColor(const Core::CColor& newColor)
{
    if (newColor == color)
        return;
    color = newColor;
    NotifyChanged();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
    if (count == positionsCount)
        return;
    positionsCount = count;
    NotifyChanged();
}

void C3DXYZCurves::DrawContent()
{
    const int count = positionsCount;
    // Besides having no segment to draw, a count of 1 would make the steps below divide by zero.
    if (count < 2)
        return;
    const double xStart = xViewer.GetInputAxisConfig().GetStartPosition(false);
    const double yStart = yViewer.GetInputAxisConfig().GetStartPosition(false);
    // Each curve is walked over its own input range in the same number of steps: 0 to 1 with 5
    // samples gives steps of 0.25.
    const double xStep = (xViewer.GetInputAxisConfig().GetEndPosition(false) - xStart) / (count - 1);
    const double yStep = (yViewer.GetInputAxisConfig().GetEndPosition(false) - yStart) / (count - 1);
    constexpr float kByteToUnit = 0.003921569f;
    const float red = color.red * kByteToUnit;
    const float green = color.green * kByteToUnit;
    const float blue = color.blue * kByteToUnit;
    // The curve point of the sample at tx, ty.
    const auto sample = [&](double tx, double ty, float& x, float& y, float& z)
    {
        x = static_cast<float>(xViewer.GetCurvePosition(tx, false));
        y = static_cast<float>(yViewer.GetCurvePosition(ty, false));
        // The depth is the mean of both inputs: 0.2 and 0.4 give 0.3. When the two input ranges
        // match, it is simply their common input.
        z = static_cast<float>((tx + ty) / 2);
    };

    glBegin(GL_LINES);
    glColor4f(red, green, blue, GetOpacity());
    double tx = xStart, ty = yStart;
    for (int i = 0; i < count; ++i, tx += xStep, ty += yStep)
    {
        float x = 0, y = 0, z = 0;
        sample(tx, ty, x, y, z);
        glVertex3f(x, y, z);
        // GL_LINES takes vertices in pairs, so an inner point is issued twice, ending one segment
        // and starting the next. Four samples give 6 vertices and 3 segments.
        if (i > 0 && i < count - 1)
            glVertex3f(x, y, z);
    }
    glEnd();

    const auto axisX = static_cast<float>(xViewer.GetValueAxisConfig().GetDefaultPosition(false));
    const auto axisY = static_cast<float>(yViewer.GetValueAxisConfig().GetDefaultPosition(false));
    glBegin(GL_QUADS);
    glColor4f(red, green, blue, GetOpacity() * 0.5f);
    // The line loop has moved both inputs past the end, so the band starts again from the
    // beginning.
    tx = xStart;
    ty = yStart;
    for (int i = 0; i < count; ++i, tx += xStep, ty += yStep)
    {
        float x = 0, y = 0, z = 0;
        sample(tx, ty, x, y, z);
        // The first sample only opens a quad, foot point first. Each later one closes the open
        // quad, curve point first, then opens the next. The last opening pair stays incomplete and
        // OpenGL ignores it: 3 samples issue 10 vertices and draw 2 quads.
        if (i == 0)
        {
            glVertex3f(axisX, axisY, z);
            glVertex3f(x, y, z);
            continue;
        }
        glVertex3f(x, y, z);
        glVertex3f(axisX, axisY, z);
        glVertex3f(axisX, axisY, z);
        glVertex3f(x, y, z);
    }
    glEnd();
}

} // namespace Mirren::DataModel::GUIWidgets
