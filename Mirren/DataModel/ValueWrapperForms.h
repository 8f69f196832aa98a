// The forms of the value wrappers by what they show: a getter's number as a parameter, a getter's
// text as a string, a member of a struct-valued property as a parameter; each read-only or
// writable, with the model object interfaces they are registered under.
#pragma once

#include "Mirren/DataModel/CaptureValueSubStructWrapper.h"
#include "Mirren/DataModel/CaptureValueWrapper.h"
#include "Mirren/DataModel/CaptureValueWrapperCreation.h"
#include "Mirren/DataModel/DefaultGetValueConverter.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

#include <type_traits>

namespace Mirren::DataModel
{

using IConstParamObject = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using IParamObject = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstStringObject = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using IStringObject = TICaptureObject<const char*, Objects::IConstStringInfo>;

// What a setter of Value takes: an enumeration is set as an int, anything else as itself.
template<typename Value>
using TSetterArg = std::conditional_t<std::is_enum_v<Value>, int, Value>;

// The converters of read-only wrappers, which never write, and of writable ones.
template<typename Value>
using TReadConverter = DefaultGetValueConverter<Value, double, double>;
template<typename Value>
using TWriteConverter = DefaultGetValueConverter<Value, double, TSetterArg<Value>>;
using CTextConverter = DefaultGetValueConverter<const char*, const char*, const char*>;

// A read-only parameter over a getter of Target returning Value (a number, a flag or an
// enumeration).
template<typename Target, typename Value, typename GetterClass = Target>
using TConstParamValueWrapper =
    TConstCaptureValueWrapper<Target, Objects::IConstParamInfo, Objects::CParamInfo, Value,
                              TReadConverter<Value>, GetterClass>;

// A writable parameter over a getter of Target returning Value and a setter taking
// TSetterArg<Value>.
template<typename Target, typename Value, typename GetterClass = Target>
using TParamValueWrapper =
    TCaptureValueWrapper<Target, Objects::IConstParamInfo, Objects::CParamInfo, Value,
                         TSetterArg<Value>, TWriteConverter<Value>, GetterClass>;

// A read-only string over a getter of Target returning a text.
template<typename Target, typename GetterClass = Target>
using TConstStringValueWrapper =
    TConstCaptureValueWrapper<Target, Objects::IConstStringInfo, Objects::CStringInfo, const char*,
                              CTextConverter, GetterClass>;

// A writable string over a getter of Target returning a text and a setter taking one.
template<typename Target, typename GetterClass = Target>
using TStringValueWrapper =
    TCaptureValueWrapper<Target, Objects::IConstStringInfo, Objects::CStringInfo, const char*,
                         const char*, CTextConverter, GetterClass>;

// A read-only parameter over one Component of the Struct that a getter of Target returns.
template<typename Target, typename Struct, typename Component, typename GetterClass = Target>
using TConstParamSubStructWrapper =
    TConstCaptureValueSubStructWrapper<Target, Objects::IConstParamInfo, Objects::CParamInfo,
                                       Struct, Component, GetterClass>;

// A writable parameter over one Component of a struct-valued property of Target.
template<typename Target, typename Struct, typename Component, typename GetterClass = Target>
using TParamSubStructWrapper =
    TCaptureValueSubStructWrapper<Target, Objects::IConstParamInfo, Objects::CParamInfo, Struct,
                                  Component, GetterClass>;

} // namespace Mirren::DataModel
