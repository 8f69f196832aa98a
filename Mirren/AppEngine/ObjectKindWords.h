// The words by which lookups of model objects name the kind they wanted when an id names an
// object of another kind ("gain: Unknown read only parameter identifier (wrong object type).").
#pragma once

namespace Mirren::Core
{
// Gives each listed object type its phrase at compile time, by specialising a template whose
// primary form is declared but never defined. The model types are only named as template
// arguments, so forward declarations are enough and the header pulls in none of their definitions.
// Short aliases stand for the capture object types, and a local macro turns each pair of type and
// phrase into a specialisation before it is undefined again.
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
template<typename T, typename Info>
class TICaptureObject;
class IConstCollection;

namespace Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class IConstAction;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class ISkinModel;

// Only the kinds below have a word: a lookup of another type does not compile.
template<typename T>
struct TObjectKindWord;

// The preprocessor splits macro arguments at commas, even inside angle brackets:
// TICaptureObject<double, IConstParamInfo> with its word would count as three arguments instead of
// two. Types with several template arguments therefore need an alias. The struct's closing
// semicolon is left out and comes from the place of use.
#define MIRREN_OBJECT_KIND_WORD(Type, word)                                                        \
    template<>                                                                                     \
    struct TObjectKindWord<Type>                                                                   \
    {                                                                                              \
        static constexpr const char* kWord = word;                                                 \
    }

namespace KindWordTypes
{
using DataModel::TICaptureObject;
using DataModel::TIConstCaptureObject;
using namespace DataModel::Objects;
using ParamW = TICaptureObject<double, IConstParamInfo>;
using ParamR = TIConstCaptureObject<double, IConstParamInfo>;
using StringW = TICaptureObject<const char*, IConstStringInfo>;
using StringR = TIConstCaptureObject<const char*, IConstStringInfo>;
using CurveW = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using CurveR = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using SurfaceW = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using SurfaceR = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using PropertyW = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using PropertyR = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
} // namespace KindWordTypes

// Specialisations match the exact type. The writable and the read only form are different
// templates, so each needs its own entry, and the reference in a value type such as const
// Math::IFunction& is part of the match.
MIRREN_OBJECT_KIND_WORD(KindWordTypes::ParamW, "parameter");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::ParamR, "read only parameter");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::StringW, "string");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::StringR, "read only string");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::CurveW, "curve");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::CurveR, "read only curve");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::SurfaceW, "surface");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::SurfaceR, "read only surface");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::PropertyW, "custom property");
MIRREN_OBJECT_KIND_WORD(KindWordTypes::PropertyR, "read only custom property");
// These types have no comma in their names, so they go to the macro directly, without an alias.
MIRREN_OBJECT_KIND_WORD(DataModel::Objects::IConstAction, "action");
MIRREN_OBJECT_KIND_WORD(DataModel::Objects::IConstParamInfo, "parameter info");
MIRREN_OBJECT_KIND_WORD(Core::IEventProvider, "event");
MIRREN_OBJECT_KIND_WORD(DataModel::IConstCollection, "read only collection");
MIRREN_OBJECT_KIND_WORD(Runtime::IDynamicObject, "object");
MIRREN_OBJECT_KIND_WORD(ISkinModel, "model");

#undef MIRREN_OBJECT_KIND_WORD

} // namespace Mirren::AppEngine
