// The names and interface ids of the model value interfaces of the five kinds: stored data and
// lookups among named dynamic objects ask an object for a parameter, string, curve, surface or
// custom property by these ids, so they never change.
#pragma once

#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/Runtime/TypeInfo.h"

namespace Mirren::Math
{
// Declarations are enough here: the two function interfaces appear below only behind references
// inside template arguments, so this header need not include their definitions.
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{

// Naming an instance such as TICaptureObject<double, IConstParamInfo> as a specialisation argument
// does not instantiate it, so both templates can stay incomplete. Their parameter lists must agree
// with the definitions, a type for the value and a type for the description.
template<typename T, typename Info>
class TIConstCaptureObject;
template<typename T, typename Info>
class TICaptureObject;

namespace Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
// Unlike its neighbours this is no description: it is the value type of the custom-property kind,
// passed by const reference as the first template argument.
class IDynamicPropertyValue;
} // namespace Objects

namespace Detail
{

// The name and the interface id of one instance of the capture interfaces, which cannot carry
// them as members since they are chosen per template argument.
template<const char* kName, const char* kId>
struct TCaptureInterfaceType
{
    // Both template parameters have the same type, so an alias that swaps name and id still
    // compiles and would then answer the id as the name.
    [[nodiscard]] static constexpr const char* GetName() noexcept { return kName; }
    // Returns the constant's own array, which lives as long as the program; callers must not
    // release it.
    [[nodiscard]] static constexpr const char* GetInterfaceId() noexcept { return kId; }
};

// The lower-case letters of some groups are part of the ids. The writable interfaces print under
// short names of their kind ("ICaptureParam"); the read-only ones under their full names.
inline constexpr char kParamName[] = "ICaptureParam";
// A string literal cannot be a template argument itself, hence the named arrays. Being inline,
// each is one object across all translation units, so TCaptureInterfaceType<kParamName, kParamId>
// is the same type everywhere; with internal linkage every unit would get a different base class
// for the same specialisation.
inline constexpr char kParamId[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
// Written out by hand, not derived from the class, so renaming the template or its namespace in
// C++ leaves the reported name as it is.
inline constexpr char kConstParamName[] =
    "Mirren::DataModel::TIConstCaptureObject<double, Mirren::DataModel::Objects::IConstParamInfo>";
inline constexpr char kConstParamId[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

inline constexpr char kStringName[] = "ICaptureString";
inline constexpr char kStringId[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
// The compiler joins adjacent literals without a separator, so the space after the comma that ends
// the first piece is part of the name.
inline constexpr char kConstStringName[] = "Mirren::DataModel::TIConstCaptureObject<const char*, "
                                           "Mirren::DataModel::Objects::IConstStringInfo>";
inline constexpr char kConstStringId[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";

inline constexpr char kCurveName[] = "ICaptureCurve";
inline constexpr char kCurveId[] = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
// Three pieces join to one name. Without the blank that ends the first, it would read
// "constMirren::Math::IFunction&", a different string from the one reported now.
inline constexpr char kConstCurveName[] = "Mirren::DataModel::TIConstCaptureObject<const "
                                          "Mirren::Math::IFunction&, "
                                          "Mirren::DataModel::Objects::IConstCurveInfo>";
inline constexpr char kConstCurveId[] = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";

inline constexpr char kSurfaceName[] = "ICaptureSurface";
inline constexpr char kSurfaceId[] = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
inline constexpr char kConstSurfaceName[] = "Mirren::DataModel::TIConstCaptureObject<const "
                                            "Mirren::Math::IBinaryFunction&, "
                                            "Mirren::DataModel::Objects::IConstSurfaceInfo>";
inline constexpr char kConstSurfaceId[] = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";

// A kind takes two names, two ids, two aliases and four specialisations, a name and an id record
// for each of its two interfaces. Another kind needs the full set.
inline constexpr char kCustomPropertyName[] = "ICaptureCustomProperty";
inline constexpr char kCustomPropertyId[] = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
inline constexpr char kConstCustomPropertyName[] =
    "Mirren::DataModel::TIConstCaptureObject<const "
    "Mirren::DataModel::Objects::IDynamicPropertyValue&, "
    "Mirren::DataModel::Objects::IConstCustomPropertyInfo>";
inline constexpr char kConstCustomPropertyId[] = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";

// Has no id constant beside it and so no alias below. The same words also stand inside
// kConstParamName.
inline constexpr char kConstParamInfoName[] = "Mirren::DataModel::Objects::IConstParamInfo";

using ParamInterface = TCaptureInterfaceType<kParamName, kParamId>;
using ConstParamInterface = TCaptureInterfaceType<kConstParamName, kConstParamId>;
using StringInterface = TCaptureInterfaceType<kStringName, kStringId>;
using ConstStringInterface = TCaptureInterfaceType<kConstStringName, kConstStringId>;
using CurveInterface = TCaptureInterfaceType<kCurveName, kCurveId>;
using ConstCurveInterface = TCaptureInterfaceType<kConstCurveName, kConstCurveId>;
using SurfaceInterface = TCaptureInterfaceType<kSurfaceName, kSurfaceId>;
using ConstSurfaceInterface = TCaptureInterfaceType<kConstSurfaceName, kConstSurfaceId>;
using CustomPropertyInterface = TCaptureInterfaceType<kCustomPropertyName, kCustomPropertyId>;
using ConstCustomPropertyInterface =
    TCaptureInterfaceType<kConstCustomPropertyName, kConstCustomPropertyId>;

} // namespace Detail

} // namespace Mirren::DataModel

namespace Mirren::Runtime
{

// The capture interfaces of each kind, writable then read-only.

template<>
struct TTypeIds<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>
    : DataModel::Detail::ParamInterface
{
};
// Name and id records share one base, so either answers both functions. For example,
// GetInterfaceId of the writable parameter's record goes through ParamInterface to kParamId. A
// specialisation must be seen before the first use that would instantiate the general template for
// the same type, so code that asks for these records has to include this header first.
template<>
struct TTypeNames<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>
    : DataModel::Detail::ParamInterface
{
};
// The read-only interface has its own id although the writable one belongs to the same kind, so a
// request can tell read access from write access.
template<>
struct TTypeIds<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>
    : DataModel::Detail::ConstParamInterface
{
};
template<>
struct TTypeNames<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>
    : DataModel::Detail::ConstParamInterface
{
};

// Matching is by exact type: const char* selects this record, while char* would fall back to the
// general template.
template<>
struct TTypeIds<DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>>
    : DataModel::Detail::StringInterface
{
};
template<>
struct TTypeNames<DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>>
    : DataModel::Detail::StringInterface
{
};
template<>
struct TTypeIds<DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>>
    : DataModel::Detail::ConstStringInterface
{
};
template<>
struct TTypeNames<
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>>
    : DataModel::Detail::ConstStringInterface
{
};

// The const and the reference are part of the match. An instance over plain Math::IFunction is
// another type and would not get the curve's id.
template<>
struct TTypeIds<
    DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    : DataModel::Detail::CurveInterface
{
};
template<>
struct TTypeNames<
    DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    : DataModel::Detail::CurveInterface
{
};
template<>
struct TTypeIds<
    DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    : DataModel::Detail::ConstCurveInterface
{
};
template<>
struct TTypeNames<
    DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    : DataModel::Detail::ConstCurveInterface
{
};

// Differs from the curve records in both arguments, the function interface and the description,
// and both must fit for the surface id to be chosen.
template<>
struct TTypeIds<
    DataModel::TICaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>
    : DataModel::Detail::SurfaceInterface
{
};
template<>
struct TTypeNames<
    DataModel::TICaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>
    : DataModel::Detail::SurfaceInterface
{
};
template<>
struct TTypeIds<DataModel::TIConstCaptureObject<const Math::IBinaryFunction&,
                                                DataModel::Objects::IConstSurfaceInfo>>
    : DataModel::Detail::ConstSurfaceInterface
{
};
template<>
struct TTypeNames<DataModel::TIConstCaptureObject<const Math::IBinaryFunction&,
                                                  DataModel::Objects::IConstSurfaceInfo>>
    : DataModel::Detail::ConstSurfaceInterface
{
};

// DataModel::Objects is spelled out because these specialisations must stand in a namespace
// enclosing the primary templates, here Mirren::Runtime, not beside the interfaces they describe.
template<>
struct TTypeIds<DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                           DataModel::Objects::IConstCustomPropertyInfo>>
    : DataModel::Detail::CustomPropertyInterface
{
};
template<>
struct TTypeNames<DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                             DataModel::Objects::IConstCustomPropertyInfo>>
    : DataModel::Detail::CustomPropertyInterface
{
};
template<>
struct TTypeIds<DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                DataModel::Objects::IConstCustomPropertyInfo>>
    : DataModel::Detail::ConstCustomPropertyInterface
{
};
template<>
struct TTypeNames<DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                  DataModel::Objects::IConstCustomPropertyInfo>>
    : DataModel::Detail::ConstCustomPropertyInterface
{
};

// The record of the parameter description's read-only interface names it by its full name; its
// id is the interface's own kInterfaceId.
template<>
struct TTypeNames<DataModel::Objects::IConstParamInfo>
{
    // Written directly instead of inherited from TCaptureInterfaceType, which would also demand an
    // id. Only the name record is specialised here for this interface.
    [[nodiscard]] static constexpr const char* GetName() noexcept
    {
        return DataModel::Detail::kConstParamInfoName;
    }
};

} // namespace Mirren::Runtime
