// The read-only parameter binding: listeners on the value and its gesture, and the cached
// position that changes only when the value's clamped position does.
#include "Mirren/DataModel/Controls/BaseParamViewer.h"

#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel::Controls
{

CBaseParamViewer::CBaseParamViewer(ConstParam* param)
    : valueListener(this, &Core::IUpdate::Update),
      beginListener(&paramCapture, &Core::CCapture::BeginCapture),
      endListener(&paramCapture, &Core::CCapture::EndCapture),
      configListener(this, &CBaseParamViewer::UpdatePosition)
{
    GetConfigChangedEvent().AddListener(configListener);
    Connect(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
    Connect(nullptr);
    GetConfigChangedEvent().RemoveListener(configListener);
}

void CBaseParamViewer::Connect(ConstParam* newParam)
{
    const bool hadParam = param != nullptr;
    if (hadParam)
    {
        param->GetValueChangedEvent().RemoveListener(valueListener);
        param->GetBeginCaptureEvent().RemoveListener(beginListener);
        param->GetEndCaptureEvent().RemoveListener(endListener);
    }
    param = newParam;
    if (param == nullptr)
    {
        SetParamInfo(nullptr);
        // Whoever follows this viewer's parameter (a fine-edit dialog's box) lets go of it here:
        // the parameter may be deleted next.
        if (hadParam)
            NotifyParamInfoChanged();
        return;
    }
    param->GetValueChangedEvent().AddListener(valueListener);
    param->GetBeginCaptureEvent().AddListener(beginListener);
    param->GetEndCaptureEvent().AddListener(endListener);
    SetParamInfo(&param->GetInfo());
    UpdatePosition();
}

void CBaseParamViewer::Disconnect()
{
    Connect(nullptr);
}

void CBaseParamViewer::Update()
{
    UpdatePosition();
}

void CBaseParamViewer::UpdatePosition()
{
    if (param == nullptr)
        return;
    const double newPosition = ValueToPosition(param->GetValue(), true);
    if (newPosition == position)
        return;
    position = newPosition;
    positionChanged.Notify();
}

bool CBaseParamViewer::IsOutOfRange() const
{
    if (param == nullptr)
        return false;
    const Objects::IConstParamInfo& info = param->GetInfo();
    const double value = param->GetValue();
    return value < info.GetMin() || value > info.GetMax();
}

bool CBaseParamViewer::IsInView() const
{
    if (param == nullptr)
        return false;
    const double unclamped = ValueToPosition(param->GetValue(), false);
    return unclamped >= 0.0 && unclamped <= 1.0;
}

} // namespace Mirren::DataModel::Controls
