// Fetching a named model value of a dictionary as the capture interface of its kind, with the
// readable errors of the typed lookup: how skin loaders and scripts bind to parameters, strings
// and custom properties by name.
#pragma once

#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

namespace Mirren::DataModel
{

using ParamObject = TICaptureObject<double, Objects::IConstParamInfo>;
using ConstParamObject = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using StringObject = TICaptureObject<const char*, Objects::IConstStringInfo>;
using CustomPropertyObject =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

// Each returns the object registered under name as its kind's interface, or null; with a log, a
// missing name or an object of another kind writes one error (see Runtime::FindTypedObject).
[[nodiscard]] inline ParamObject* FindParamObject(
    const Runtime::IConstDynamicObjectsDictionary& dictionary, const char* name,
    Core::IMessageLog* log, const char* typeWord)
{
    return Runtime::FindTypedObject<ParamObject>(dictionary, name, log, typeWord);
}

[[nodiscard]] inline ConstParamObject* FindConstParamObject(
    const Runtime::IConstDynamicObjectsDictionary& dictionary, const char* name,
    Core::IMessageLog* log, const char* typeWord)
{
    return Runtime::FindTypedObject<ConstParamObject>(dictionary, name, log, typeWord);
}

[[nodiscard]] inline StringObject* FindStringObject(
    const Runtime::IConstDynamicObjectsDictionary& dictionary, const char* name,
    Core::IMessageLog* log, const char* typeWord)
{
    return Runtime::FindTypedObject<StringObject>(dictionary, name, log, typeWord);
}

[[nodiscard]] inline CustomPropertyObject* FindCustomPropertyObject(
    const Runtime::IConstDynamicObjectsDictionary& dictionary, const char* name,
    Core::IMessageLog* log, const char* typeWord)
{
    return Runtime::FindTypedObject<CustomPropertyObject>(dictionary, name, log, typeWord);
}

} // namespace Mirren::DataModel
