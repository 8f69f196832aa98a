// Which proxy a model object gets, and the sizes of the proxy records.
#include "Mirren/AppEngineAngelScript/ASProxyKind.h"

#include "Mirren/AppEngineAngelScript/ASActionEventProxies.h"
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"
#include "Mirren/AppEngineAngelScript/ASGroupProxies.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <cstddef>

namespace Mirren::AppEngineAngelScript
{
namespace
{

// A member slot is a pointer, so the first address after a record must be a multiple of 8 on a
// 64-bit build.
constexpr int kSlotAlignment = 8;
// Code 0 (Object) has no interface to probe for. It is what remains when codes 1 to 15 do not
// match.
constexpr int kFirstKind = 1;
// This bounds both the probing loop and the code check. A new kind needs a higher value here as
// well as its own row in the table.
constexpr int kLastKind = 15;

constexpr int RoundToSlots(std::size_t bytes)
{
    // Adding 7 before the integer division rounds up: 20 bytes give 27 / 8 = 3 slots, so 24, and
    // 24 bytes give 31 / 8 = 3, so 24 again.
    return static_cast<int>((bytes + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment);
}

// Indexed by code; the probing order of GetProxyKind.
struct CKindEntry
{
    const char* typeName;
    // Null only in row 0, which the probing loop skips.
    const char* interfaceId;
    // The bytes from the start of a block to its first member slot, not the size of the whole
    // block.
    int recordSize;
};

using Runtime::TTypeIds;

constexpr int kBaseRecordSize = RoundToSlots(sizeof(CASProxyBase));

// Rows must stand in the order of the ProxyKind codes, because a code is used directly as the
// index. Each writable kind also has to precede its read-only one: with Param and ConstParam
// exchanged, a writable parameter would be found as read-only first. The asserts below check the
// number of rows and their sizes, not their order.
constexpr CKindEntry kKinds[] = {
    {"Object", nullptr, kBaseRecordSize},
    {"Param", TTypeIds<ParamCapture>::GetInterfaceId(), RoundToSlots(sizeof(CASCaptureParamProxy))},
    {"ConstParam", TTypeIds<ConstParamCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASConstCaptureParamProxy))},
    {"String", TTypeIds<StringCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASCaptureStringProxy))},
    {"ConstString", TTypeIds<ConstStringCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASConstCaptureStringProxy))},
    {"Curve", TTypeIds<CurveCapture>::GetInterfaceId(), RoundToSlots(sizeof(CASCaptureCurveProxy))},
    {"ConstCurve", TTypeIds<ConstCurveCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASConstCaptureCurveProxy))},
    {"Surface", TTypeIds<SurfaceCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASCaptureSurfaceProxy))},
    {"ConstSurface", TTypeIds<ConstSurfaceCapture>::GetInterfaceId(),
     RoundToSlots(sizeof(CASConstCaptureSurfaceProxy))},
    {"Property", DataModel::Detail::kCustomPropertyId,
     RoundToSlots(sizeof(CASCaptureCustomPropertyProxy))},
    {"ConstProperty", DataModel::Detail::kConstCustomPropertyId,
     RoundToSlots(sizeof(CASConstCaptureCustomPropertyProxy))},
    {"Group", DataModel::IObjectsGroup::kInterfaceId, RoundToSlots(sizeof(CASObjectsGroupProxy))},
    {"ConstGroup", DataModel::IConstObjectsGroup::kInterfaceId,
     RoundToSlots(sizeof(CASConstObjectsGroupProxy))},
    {"Action", DataModel::Objects::IConstAction::kInterfaceId,
     RoundToSlots(sizeof(CASConstActionProxy))},
    {"Collection", DataModel::IConstCollection::kInterfaceId,
     RoundToSlots(sizeof(CASCollectionProxy))},
    {"Event", Core::IEventProvider::kInterfaceId, RoundToSlots(sizeof(CASEventProviderProxy))},
};
// Sixteen rows for codes 0 to 15, so an index that passed IsKnownCode cannot run past the end.
static_assert(std::size(kKinds) == kLastKind + 1);

constexpr int RecordSizeOf(ProxyKind kind)
{
    // There is no range check, as this serves the compile-time asserts, where an index outside the
    // table does not compile.
    return kKinds[static_cast<int>(kind)].recordSize;
}

// Each record holds its class and keeps the slots after it 8-byte aligned.
template<class P>
constexpr bool FitsItsRecord()
{
    // The size test guards against fields overlapping the slots, the remainder test keeps the
    // slots aligned, and the alignment test keeps the class itself valid at an 8-byte aligned
    // block start.
    return RecordSizeOf(P::kKind) >= static_cast<int>(sizeof(P))
           && RecordSizeOf(P::kKind) % kSlotAlignment == 0 && alignof(P) <= kSlotAlignment;
}
static_assert(kBaseRecordSize % kSlotAlignment == 0 && alignof(CASProxyBase) <= kSlotAlignment);
// A new proxy class needs a line here too. Without it, a record that is too small shows only at
// run time, when CreateProxy returns null.
static_assert(FitsItsRecord<CASCaptureParamProxy>());
static_assert(FitsItsRecord<CASConstCaptureParamProxy>());
static_assert(FitsItsRecord<CASCaptureStringProxy>());
static_assert(FitsItsRecord<CASConstCaptureStringProxy>());
static_assert(FitsItsRecord<CASCaptureCurveProxy>());
static_assert(FitsItsRecord<CASConstCaptureCurveProxy>());
static_assert(FitsItsRecord<CASCaptureSurfaceProxy>());
static_assert(FitsItsRecord<CASConstCaptureSurfaceProxy>());
static_assert(FitsItsRecord<CASCaptureCustomPropertyProxy>());
static_assert(FitsItsRecord<CASConstCaptureCustomPropertyProxy>());
static_assert(FitsItsRecord<CASConstActionProxy>());
static_assert(FitsItsRecord<CASCollectionProxy>());
static_assert(FitsItsRecord<CASObjectsGroupProxy>());
static_assert(FitsItsRecord<CASConstObjectsGroupProxy>());
static_assert(FitsItsRecord<CASEventProviderProxy>());

bool IsKnownCode(ProxyKind kind)
{
    // Object (0) counts as unknown here, which does no harm: the callers replace an unknown code
    // by index 0, its own row.
    const int code = static_cast<int>(kind);
    return code >= kFirstKind && code <= kLastKind;
}

} // namespace

ProxyKind GetProxyKind(const Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return ProxyKind::Object;
    for (int code = kFirstKind; code <= kLastKind; ++code)
    {
        // The first match ends the search. An object answering both Group (11) and ConstGroup (12)
        // returns Group.
        if (object->GetInterface(kKinds[code].interfaceId) != nullptr)
            return static_cast<ProxyKind>(code);
    }
    return ProxyKind::Object;
}

const char* GetProxyTypeName(ProxyKind kind) noexcept
{
    // A code such as 99 or -1 falls back to row 0 and so yields "Object" instead of reading
    // outside the table.
    return kKinds[IsKnownCode(kind) ? static_cast<int>(kind) : 0].typeName;
}

int GetProxyRecordSize(ProxyKind kind) noexcept
{
    // The pool calls this both to size a block and to find its slots, so the answer for a kind
    // must stay the same while proxies exist.
    return kKinds[IsKnownCode(kind) ? static_cast<int>(kind) : 0].recordSize;
}

} // namespace Mirren::AppEngineAngelScript
