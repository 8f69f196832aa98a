// Writing a model string through the binding that shows it, with its gesture bracket.
#include "Mirren/DataModel/Controls/StringControl.h"

namespace Mirren::DataModel::Controls
{

namespace
{

ConstString* ReadOnlyView(String* string)
{
    return string;
}

} // namespace

CStringControl::CStringControl(String* string)
    : CBaseStringViewer(ReadOnlyView(string)), writableString(string)
{
}

CStringControl::~CStringControl()
{
    // Only the string hears the end: the control's own listeners belong to its owner, which is
    // being taken apart.
    if (IsCaptured())
    {
        SetCapturing(false);
        if (writableString != nullptr)
            writableString->EndCapture();
    }
}

void CStringControl::Connect(String* string)
{
    writableString = string;
    CBaseStringViewer::Connect(ReadOnlyView(string));
}

void CStringControl::Disconnect()
{
    writableString = nullptr;
    CBaseStringViewer::Connect(nullptr);
}

void CStringControl::SetValue(const char* text)
{
    if (writableString != nullptr)
        writableString->SetValue(text);
}

void CStringControl::SetValueFromText(const char* text)
{
    if (writableString != nullptr)
        writableString->SetValueFromText(text);
}

void CStringControl::BeginCapture()
{
    if (IsCaptured())
        return;
    SetCapturing(true);
    NotifyBeginCapture();
    if (writableString != nullptr)
        writableString->BeginCapture();
}

void CStringControl::EndCapture()
{
    if (!IsCaptured())
        return;
    SetCapturing(false);
    if (writableString != nullptr)
        writableString->EndCapture();
    NotifyEndCapture();
}

} // namespace Mirren::DataModel::Controls
