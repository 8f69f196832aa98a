// The writable parameter text: writes parsed into the parameter and the edit gesture bracket.
#include "Mirren/DataModel/Controls/ParamTextControl.h"

namespace Mirren::DataModel::Controls
{
namespace
{

ConstParam* ReadOnlyParam(Param* param)
{
    return param;
}

} // namespace

CParamTextControl::CParamTextControl(Param* param)
    : CBaseParamTextViewer(ReadOnlyParam(param)), writableParam(param)
{
}

CParamTextControl::~CParamTextControl()
{
    // Only the parameter hears the end: the control's own listeners belong to an owner that is
    // being taken apart.
    if (isCapturing && writableParam != nullptr)
        writableParam->EndCapture();
    isCapturing = false;
}

void CParamTextControl::Connect(Param* param)
{
    // A gesture open on the parameter let go of is ended on it, and goes on with the new one:
    // every begin the parameter heard has its end.
    if (isCapturing && param != writableParam)
    {
        if (writableParam != nullptr)
            writableParam->EndCapture();
        if (param != nullptr)
            param->BeginCapture();
    }
    writableParam = param;
    CBaseParamTextViewer::Connect(ReadOnlyParam(param));
}

void CParamTextControl::Disconnect()
{
    Connect(static_cast<Param*>(nullptr));
}

void CParamTextControl::SetValue(const char* newText)
{
    StoreText(newText);
    if (writableParam != nullptr)
        writableParam->SetValueFromText(newText != nullptr ? newText : "");
    NotifyTextChanged();
    Update();
}

void CParamTextControl::BeginCapture()
{
    if (isCapturing)
        return;
    isCapturing = true;
    NotifyOwnBeginCapture();
    if (writableParam != nullptr)
        writableParam->BeginCapture();
}

void CParamTextControl::EndCapture()
{
    if (!isCapturing)
        return;
    isCapturing = false;
    if (writableParam != nullptr)
        writableParam->EndCapture();
    NotifyOwnEndCapture();
}

} // namespace Mirren::DataModel::Controls
