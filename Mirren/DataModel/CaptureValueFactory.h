// The copying forms of the model value interfaces, for threads that must not keep references into
// another thread's object: they take a new copy of the value instead of reading it in place.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/ValueInterfaces.h"

namespace Mirren::DataModel
{

// A read-only value that hands out copies, with its gesture state.
template<typename T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IConstCapture
{
public:
    virtual ~TIConstCaptureValueFactory() {}
};

template<typename T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
public:
    virtual ~TICaptureValueFactory() {}
};

// The copying form of TIConstCaptureObject: the same description and text operations.
template<typename T, typename Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    [[nodiscard]] virtual const Info& GetInfo() const = 0;
    // The same description object as GetInfo.
    [[nodiscard]] virtual const Info& GetConstInfo() const = 0;
    // A new array (new char[]) that the caller releases with delete[]; never null.
    [[nodiscard]] virtual const char* GetValueAsText() const = 0;
    virtual ~TIConstCaptureObjectFactory() {}
};

// The copying form of TICaptureObject.
template<typename T, typename Info>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, Info>,
                               public virtual TICaptureValueFactory<T>
{
public:
    // As TICaptureObject::SetValueFromText.
    virtual void SetValueFromText(const char* text) = 0;
    virtual ~TICaptureObjectFactory() {}
};

} // namespace Mirren::DataModel
