// A value of the data model together with the state of the user gesture on it, so that one object
// answers both the value and the capture bracket (the drag of a knob, for example).
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/ValueInterfaces.h"

namespace Mirren::DataModel
{

// A read-only value with its gesture state.
template<typename T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
public:
    virtual ~TIConstCaptureValue() {}
};

// The writable form: the value can be set and the gesture begun and ended.
template<typename T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
public:
    virtual ~TICaptureValue() {}
};

} // namespace Mirren::DataModel
