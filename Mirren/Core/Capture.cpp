// The capture bracket: the flag changes before the event fires, so listeners read the new state.
#include "Mirren/Core/Capture.h"

namespace Mirren::Core
{

IEventProvider& CCapture::GetBeginCaptureEvent()
{
    return beginCapture;
}

IEventProvider& CCapture::GetEndCaptureEvent()
{
    return endCapture;
}

bool CCapture::IsCaptured() const
{
    return captured;
}

void CCapture::BeginCapture()
{
    if (captured)
        return;
    captured = true;
    beginCapture.Notify();
}

void CCapture::EndCapture()
{
    if (!captured)
        return;
    captured = false;
    endCapture.Notify();
}

CCapture::~CCapture() = default;

} // namespace Mirren::Core
