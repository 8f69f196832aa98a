// Widget texts: every set is announced, so an editor can echo what the user confirmed.
#include "Mirren/DataModel/CaptureText.h"

namespace Mirren::DataModel
{

CCaptureText::CCaptureText(const char* initialText) : text(initialText) {}

CCaptureText::~CCaptureText() = default;

const char* CCaptureText::GetValue() const
{
    return text.c_str();
}

void CCaptureText::SetValue(const char* newText)
{
    // CCharString copies a text that lies in its own buffer before replacing it, so the text
    // returned by GetValue may be set again.
    text = newText;
    valueChanged.Notify();
}

Core::IEventProvider& CCaptureText::GetValueChangedEvent()
{
    return valueChanged;
}

Core::IEventProvider& CCaptureText::GetBeginCaptureEvent()
{
    return beginCapture;
}

Core::IEventProvider& CCaptureText::GetEndCaptureEvent()
{
    return endCapture;
}

bool CCaptureText::IsCaptured() const
{
    return isCapturing;
}

void CCaptureText::BeginCapture()
{
    if (isCapturing)
        return;
    isCapturing = true;
    beginCapture.Notify();
}

void CCaptureText::EndCapture()
{
    if (!isCapturing)
        return;
    isCapturing = false;
    endCapture.Notify();
}

} // namespace Mirren::DataModel
