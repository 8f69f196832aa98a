// Writing a parameter from positions, the gesture bracket passed on to the parameter, and fine
// mode over the positions count.
#include "Mirren/DataModel/Controls/ParamControl.h"

#include "Mirren/DataModel/ParamInfo.h"

#include <climits>

namespace Mirren::DataModel::Controls
{

namespace
{

ConstParam* ReadOnlyView(Param* param)
{
    return param;
}

} // namespace

CParamControl::CParamControl(Param* param)
    : CBaseParamViewer(ReadOnlyView(param)), writableParam(param)
{
}

CParamControl::~CParamControl()
{
    // Only the parameter hears the end: the control's own listeners belong to its owner, which
    // is being taken apart.
    if (IsCaptured())
    {
        SetCapturing(false);
        if (writableParam != nullptr)
            writableParam->EndCapture();
    }
}

void CParamControl::Connect(Param* param)
{
    writableParam = param;
    CBaseParamViewer::Connect(ReadOnlyView(param));
}

void CParamControl::Disconnect()
{
    writableParam = nullptr;
    CBaseParamViewer::Connect(nullptr);
}

void CParamControl::SetPosition(double position)
{
    if (!isEnabled || writableParam == nullptr)
        return;
    if (position > 1.0)
        position = 1.0;
    if (position < 0.0)
        position = 0.0;
    writableParam->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault()
{
    if (!isEnabled || writableParam == nullptr)
        return;
    writableParam->SetValue(writableParam->GetInfo().GetDefault());
}

void CParamControl::BeginCapture()
{
    if (IsCaptured())
        return;
    SetCapturing(true);
    NotifyBeginCapture();
    if (writableParam != nullptr)
        writableParam->BeginCapture();
}

void CParamControl::EndCapture()
{
    if (!IsCaptured())
        return;
    SetCapturing(false);
    if (writableParam != nullptr)
        writableParam->EndCapture();
    NotifyEndCapture();
}

void CParamControl::SetEnabled(bool enabled)
{
    if (enabled == isEnabled)
        return;
    isEnabled = enabled;
    enabledChanged.Notify();
}

void CParamControl::SetFineMode(bool isFine)
{
    if (isFine == isFineMode)
        return;
    isFineMode = isFine;
    const int count = GetPositionsCount();
    if (count == -1)
        return;
    if (isFine)
    {
        // Held at the largest int, so that a huge count or ratio cannot overflow.
        const long long wanted = static_cast<long long>(count - 1) * fineRatio + 1;
        const int fineCount = wanted < INT_MAX ? static_cast<int>(wanted) : INT_MAX;
        SetPositionsCount(fineCount);
        if (GetPositionsCount() == fineCount)
            return;
        // The count cannot grow (a stepped parameter at its natural count): fine mode gives up.
        SetPositionsCount(count);
        isFineMode = false;
        return;
    }
    ApplyPositionsCount((count - 1) / fineRatio + 1);
}

void CParamControl::SetFineRatio(int ratio)
{
    if (ratio < 1)
        ratio = 1;
    if (ratio == fineRatio)
        return;
    if (!isFineMode)
    {
        fineRatio = ratio;
        return;
    }
    SetFineMode(false);
    fineRatio = ratio;
    SetFineMode(true);
}

} // namespace Mirren::DataModel::Controls
