// Input value sets of filters. Defaults are copied into new shared items so that a set never
// points into a description, which may be changed or destroyed on another thread.
#include "Mirren/Audio/DSP/FilterProperties.h"

#include "Mirren/Core/RefCountString.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace Mirren::Audio::DSP
{
namespace
{

// T carries its const and reference, as in const Math::IFunction&, so the helpers below can take
// SharedValues<const T&> and let the compiler deduce the bare type T from the vector passed.
template<class T>
using SharedValues = TSharedValuesVector<T>;

// Stores a new item in entry index, the vector holding its only reference. A null copy (a
// value that could not copy itself) leaves the entry empty.
template<class T, class Object>
void StoreOwnedCopy(SharedValues<const T&>& values, int index, Object* copy)
{
    if (copy == nullptr)
    {
        // Writing null also drops what the entry held before, so initialising again does not leave
        // an older default behind.
        values.SetAt(index, nullptr);
        return;
    }
    // Held before the item exists, so that a failed allocation of the item deletes the copy.
    Core::OwnedPtr<const T> owned(copy);
    // Adopt takes over the reference that comes with the new item. The local pointer gives it up
    // on return, after SetAt has stored the item in the vector.
    auto item = Core::RefCountItemPtr<const T&>::Adopt(
        Core::MTRefCountItem<const T&>::Create(std::move(owned)));
    values.SetAt(index, item.GetItem());
}

// Writes by description index without comparing it with the size of values, so the vector must
// already have been sized for infos, as InitializeFrom does through ResizeFor.
template<class Info, class T>
void StoreDefaultCopies(const Containers::IConstVector<Info>& infos, SharedValues<const T&>& values)
{
    for (int index = 0; index < infos.GetCount(); ++index)
        StoreOwnedCopy<T>(values, index, infos.GetAt(index).GetDefault().Clone());
}

// Copies the flagged entries of one kind; true when one was copied.
template<class Values, class SourceValues>
bool CopyChangedEntries(Values& values, const SourceValues& sourceValues, IDirtyFlags& flags,
                        const IConstDirtyFlags& sourceFlags) noexcept
{
    // The two sets may have been sized for different inputs. With 4 entries here and 6 in the
    // source, entries 4 and 5 are skipped even when they are flagged.
    const int count = std::min({values.GetCount(), sourceValues.GetCount(), flags.GetCount(),
                                sourceFlags.GetCount()});
    bool copied = false;
    for (int index = 0; index < count; ++index)
    {
        // An entry that is clear in the source keeps both its value and its flag here, so changes
        // gathered from several sources add up until ClearDirty.
        if (!sourceFlags.GetAt(index).IsDirty())
            continue;
        values.SetAt(index, sourceValues.GetAt(index));
        flags.GetAt(index).SetDirty();
        copied = true;
    }
    return copied;
}

} // namespace

const IConstDirtyFlags& CFilterProperties::GetDirty(int kind) const
{
    assert(kind >= 0 && kind < kInputKindsCount);
    return dirty[kind];
}

// kind indexes the array directly, so it must lie between 0 and 4; the assert checks this only in
// builds that keep asserts.
IDirtyFlags& CFilterProperties::GetDirty(int kind)
{
    assert(kind >= 0 && kind < kInputKindsCount);
    return dirty[kind];
}

// Values and flags of a kind are resized together, which keeps entry i and flag i describing the
// same input.
void CFilterProperties::SetKindCount(int kind, int count, bool allowShrink)
{
    assert(kind >= 0 && kind < kInputKindsCount);
    switch (kind)
    {
    case kInputKindParams: params.SetCount(count, allowShrink); break;
    case kInputKindStrings: strings.SetCount(count, allowShrink); break;
    case kInputKindCurves: curves.SetCount(count, allowShrink); break;
    case kInputKindSurfaces: surfaces.SetCount(count, allowShrink); break;
    // After the assert only the custom properties are left for this branch.
    default: customProperties.SetCount(count, allowShrink); break;
    }
    CDirtyFlags& flags = dirty[kind];
    // Read before the resize, to know which flags are added. Going from 5 entries to 3 and back to
    // 5, the second call finds 3 here and clears flags 3 and 4; when the count shrinks, the loop
    // does nothing.
    const int formerCount = flags.GetCount();
    flags.SetCount(count, allowShrink);
    // Flags hidden by an earlier shrink would come back set.
    for (int index = formerCount; index < flags.GetCount(); ++index)
        flags.GetAt(index).ClearDirty();
}

void CFilterProperties::ResizeFor(const CFilterInputsInfo& inputs)
{
    SetKindCount(kInputKindParams, inputs.params.GetCount(), true);
    SetKindCount(kInputKindStrings, inputs.strings.GetCount(), true);
    SetKindCount(kInputKindCurves, inputs.curves.GetCount(), true);
    SetKindCount(kInputKindSurfaces, inputs.surfaces.GetCount(), true);
    SetKindCount(kInputKindCustomProperties, inputs.customProperties.GetCount(), true);
}

// The resize must come first because the loops write by description index. Flags are set last and
// for every entry, so that a set which later calls CopyChangedFrom on this one receives all the
// defaults and not just some.
void CFilterProperties::InitializeFrom(const CFilterInputsInfo& inputs)
{
    ResizeFor(inputs);
    for (int index = 0; index < inputs.params.GetCount(); ++index)
        params.SetAt(index, inputs.params.GetAt(index).GetDefault());
    for (int index = 0; index < inputs.strings.GetCount(); ++index)
    {
        // A text default is a plain character pointer without a Clone of its own, so the shared
        // string is built here instead of in StoreDefaultCopies.
        auto item = Core::RefCountItemPtr<const char*>::Adopt(
            Core::MTRefCountString::Create(inputs.strings.GetAt(index).GetDefault()));
        strings.SetAt(index, item.GetItem());
    }
    StoreDefaultCopies(inputs.curves, curves);
    StoreDefaultCopies(inputs.surfaces, surfaces);
    StoreDefaultCopies(inputs.customProperties, customProperties);
    for (CDirtyFlags& flags : dirty)
    {
        for (int index = 0; index < flags.GetCount(); ++index)
            flags.GetAt(index).SetDirty();
    }
}

// Flags are left alone, so an entry that is still flagged is passed on by CopyChangedFrom as an
// empty one.
void CFilterProperties::ReleaseValues() noexcept
{
    strings.ReleaseAll();
    curves.ReleaseAll();
    surfaces.ReleaseAll();
    customProperties.ReleaseAll();
}

void CFilterProperties::ClearDirty() noexcept
{
    for (CDirtyFlags& flags : dirty)
    {
        for (int index = 0; index < flags.GetCount(); ++index)
            flags.GetAt(index).ClearDirty();
    }
}

bool CFilterProperties::CopyChangedFrom(const IConstFilterProperties& source) noexcept
{
    // Both sides are addresses of the interface part of the object, so they can be compared. A set
    // copied onto itself would not change, and the answer is the one a full pass would give.
    if (&source == static_cast<const IConstFilterProperties*>(this))
        return HasChanges(source);
    bool copied = CopyChangedEntries(params, source.GetParamsValues(), dirty[kInputKindParams],
                                     source.GetDirty(kInputKindParams));
    // The |= evaluates its right side even when copied is already true; a short-circuiting ||
    // would skip the remaining kinds after the first one that copied something.
    copied |= CopyChangedEntries(strings, source.GetStringsValues(), dirty[kInputKindStrings],
                                 source.GetDirty(kInputKindStrings));
    copied |= CopyChangedEntries(curves, source.GetCurvesValues(), dirty[kInputKindCurves],
                                 source.GetDirty(kInputKindCurves));
    copied |= CopyChangedEntries(surfaces, source.GetSurfacesValues(), dirty[kInputKindSurfaces],
                                 source.GetDirty(kInputKindSurfaces));
    copied |= CopyChangedEntries(customProperties, source.GetCustomPropertiesValues(),
                                 dirty[kInputKindCustomProperties],
                                 source.GetDirty(kInputKindCustomProperties));
    return copied;
}

bool HasChanges(const IConstFilterProperties& properties, int kind) noexcept
{
    const IConstDirtyFlags& flags = properties.GetDirty(kind);
    for (int index = 0; index < flags.GetCount(); ++index)
    {
        if (flags.GetAt(index).IsDirty())
            return true;
    }
    return false;
}

// Stops at the first kind with a flag set, so only a set without changes has all its flags read.
bool HasChanges(const IConstFilterProperties& properties) noexcept
{
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        if (HasChanges(properties, kind))
            return true;
    }
    return false;
}

} // namespace Mirren::Audio::DSP
