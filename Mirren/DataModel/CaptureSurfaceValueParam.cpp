// The surface evaluated at the two inputs, recomputed on every read, with the three sources'
// gestures merged into one.
#include "Mirren/DataModel/CaptureSurfaceValueParam.h"

#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"

namespace Mirren::DataModel::Objects
{

namespace
{

using Input = CCaptureSurfaceValueParam::Input;

// Moves an input's three listeners from the current input to newInput (either may be null).
void ReconnectInput(Input*& input, Input* newInput, Core::ICommand& valueListener,
                    Core::ICommand& beginListener, Core::ICommand& endListener)
{
    // The same three listeners serve the old and the new input, so they leave the old one first;
    // otherwise its changes would still be reported. Passing the current input again just removes
    // and re-adds them.
    if (input != nullptr)
    {
        input->GetValueChangedEvent().RemoveListener(valueListener);
        input->GetBeginCaptureEvent().RemoveListener(beginListener);
        input->GetEndCaptureEvent().RemoveListener(endListener);
    }
    // input refers to the member x or y itself, so this assignment is what GetValue sees from now
    // on.
    input = newInput;
    if (input == nullptr)
        return;
    input->GetValueChangedEvent().AddListener(valueListener);
    input->GetBeginCaptureEvent().AddListener(beginListener);
    input->GetEndCaptureEvent().AddListener(endListener);
}

} // namespace

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(Surface* surface, Input* x, Input* y)
    : info(kParamTypeReal, 0.0, 0.0, 0.0),
      surfaceValueListener(this, &CCaptureSurfaceValueParam::OnSourceChanged),
      xValueListener(this, &CCaptureSurfaceValueParam::OnSourceChanged),
      yValueListener(this, &CCaptureSurfaceValueParam::OnSourceChanged),
      surfaceInfoListener(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged),
      xBeginListener(this, &CCaptureSurfaceValueParam::OnXBeginCapture),
      xEndListener(this, &CCaptureSurfaceValueParam::OnXEndCapture),
      yBeginListener(this, &CCaptureSurfaceValueParam::OnYBeginCapture),
      yEndListener(this, &CCaptureSurfaceValueParam::OnYEndCapture),
      surfaceBeginListener(this, &CCaptureSurfaceValueParam::OnSurfaceBeginCapture),
      surfaceEndListener(this, &CCaptureSurfaceValueParam::OnSurfaceEndCapture)
{
    // All listeners are constructed by now, and the three source pointers are still null, so each
    // setter finds nothing to release and only connects.
    SetSurface(surface);
    SetXInput(x);
    SetYInput(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    // Runs while the listener members still exist; a source left connected would go on calling
    // destroyed commands.
    Disconnect();
}

void CCaptureSurfaceValueParam::SetSurface(Surface* newSurface)
{
    if (surface != nullptr)
    {
        surface->GetValueChangedEvent().RemoveListener(surfaceValueListener);
        surface->GetBeginCaptureEvent().RemoveListener(surfaceBeginListener);
        surface->GetEndCaptureEvent().RemoveListener(surfaceEndListener);
        surface->GetInfo().GetChangedEvent().RemoveListener(surfaceInfoListener);
    }
    surface = newSurface;
    // Releasing keeps the last copied description. After a surface whose z default is 0.5,
    // GetValue returns 0.5 rather than the initial 0.
    if (surface == nullptr)
        return;
    // The changed event tells only of later changes, so the current z axis is copied by hand. This
    // needs surface to be assigned already.
    OnSurfaceInfoChanged();
    surface->GetValueChangedEvent().AddListener(surfaceValueListener);
    surface->GetBeginCaptureEvent().AddListener(surfaceBeginListener);
    surface->GetEndCaptureEvent().AddListener(surfaceEndListener);
    surface->GetInfo().GetChangedEvent().AddListener(surfaceInfoListener);
}

void CCaptureSurfaceValueParam::SetXInput(Input* newX)
{
    ReconnectInput(x, newX, xValueListener, xBeginListener, xEndListener);
}

void CCaptureSurfaceValueParam::SetYInput(Input* newY)
{
    ReconnectInput(y, newY, yValueListener, yBeginListener, yEndListener);
}

// Each setter skips a source that is already null, so a second call, such as the destructor's
// after an explicit Disconnect, changes nothing.
void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXInput(nullptr);
    SetYInput(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    if (surface == nullptr || x == nullptr || y == nullptr)
        return info.GetDefault();
    return surface->GetValue().Evaluate(x->GetValue(), y->GetValue());
}

const char* CCaptureSurfaceValueParam::GetValueAsText() const
{
    return ValueToTextWithUnit(info, GetValue());
}

// Sends no value; listeners read it through GetValue. A parameter that serves as both inputs
// carries two value listeners, so one change of it notifies twice.
void CCaptureSurfaceValueParam::OnSourceChanged()
{
    valueChanged.Notify();
}

// Needs a non-null surface. SetSurface calls it only after assigning one, and removes the listener
// before replacing the pointer.
void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
    info.CopyFrom(&surface->GetInfo().GetZInfo());
}

// This handler and the five after it give the listeners a member without parameters to call, each
// tying one source to its own flag.
void CCaptureSurfaceValueParam::OnXBeginCapture()
{
    BeginSourceCapture(isXCaptured);
}

void CCaptureSurfaceValueParam::OnXEndCapture()
{
    EndSourceCapture(isXCaptured);
}

void CCaptureSurfaceValueParam::OnYBeginCapture()
{
    BeginSourceCapture(isYCaptured);
}

void CCaptureSurfaceValueParam::OnYEndCapture()
{
    EndSourceCapture(isYCaptured);
}

void CCaptureSurfaceValueParam::OnSurfaceBeginCapture()
{
    BeginSourceCapture(isSurfaceCaptured);
}

void CCaptureSurfaceValueParam::OnSurfaceEndCapture()
{
    EndSourceCapture(isSurfaceCaptured);
}

// isSourceCaptured is one of the three flags that IsCaptured combines, so the merged state is read
// before the flag is set. If x begins and then y, the first call notifies and the second finds
// wasCaptured true and stays silent.
void CCaptureSurfaceValueParam::BeginSourceCapture(bool& isSourceCaptured)
{
    const bool wasCaptured = IsCaptured();
    isSourceCaptured = true;
    // The flag is already set, so a listener that asks IsCaptured gets true.
    if (!wasCaptured)
        beginCapture.Notify();
}

void CCaptureSurfaceValueParam::EndSourceCapture(bool& isSourceCaptured)
{
    const bool wasCaptured = IsCaptured();
    isSourceCaptured = false;
    // With x and y both held, the end of x leaves IsCaptured true and is silent; the end of y then
    // notifies. An end without a begin finds wasCaptured false and is silent too.
    if (wasCaptured && !IsCaptured())
        endCapture.Notify();
}

} // namespace Mirren::DataModel::Objects
