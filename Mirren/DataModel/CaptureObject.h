// Model values with their description: the interfaces through which plug-in parameters, skin
// controls, links, proxies, scripts and serializers reach every parameter, string, curve, surface
// and custom property of the data model.
#pragma once

#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/CaptureValue.h"

namespace Mirren::DataModel
{

// A read-only model value: its current value, its gesture state and its description Info.
template<typename T, typename Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    [[nodiscard]] virtual const Info& GetInfo() const = 0;
    // The same description object as GetInfo.
    [[nodiscard]] virtual const Info& GetConstInfo() const = 0;
    // The value as the user reads it, in a new array (new char[]) that the caller releases with
    // delete[]; never null. A parameter gives its converted number followed by its unit, a string
    // its text, and the kinds without a text form (curves, surfaces, custom properties) the name
    // of their description.
    [[nodiscard]] virtual const char* GetValueAsText() const = 0;
    virtual ~TIConstCaptureObject() {}
};

// The writable model value.
template<typename T, typename Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>,
                        public virtual TICaptureValue<T>
{
public:
    // Sets the value from what a user typed: a parameter reads the number with its description's
    // converter and limits it to the description's range, a string takes the text as it is, and
    // the kinds without a text form ignore it. A text that cannot be read changes nothing.
    virtual void SetValueFromText(const char* text) = 0;
    virtual ~TICaptureObject() {}
};

} // namespace Mirren::DataModel
