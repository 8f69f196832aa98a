// Metadata entries as multi-threaded model values under one lock, with their well-known keys,
// and the copy that every description keeps of them.
#include "Mirren/DataModel/MTSharedMetadata.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/Containers/ConstValueIteratorMux.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTCaptureCurve.h"
#include "Mirren/DataModel/MTCaptureCustomProperty.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTCaptureString.h"
#include "Mirren/DataModel/MTCaptureSurface.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/NamedObjectsFactoryAggregate.h"
#include "Mirren/DataModel/NamedObjectsMTProxyFactory.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <type_traits>

namespace Mirren::DataModel::Objects
{
namespace
{

using NamesIterator = Containers::IConstValueIterator<const char*>;

// The texts of the two-state keys.
constexpr char kOffOnTexts[] = "Off;On";
constexpr char kNoYesTexts[] = "No;Yes";

// The description of a two-state key: from 0 to 1 at defaultValue, with texts when given.
[[nodiscard]] CParamInfo MakeBooleanInfo(double defaultValue, const char* name, const char* comment,
                                         const char* texts)
{
    // Null texts leave the description without a converter, as SetSelfPlugin asks for its flag.
    IParamValueToText* const valueToText =
        texts == nullptr ? nullptr : new CEnumToText(texts, 0, false);
    return CParamInfo(kParamTypeBoolean, 0.0, 1.0, defaultValue, name, nullptr, comment,
                      valueToText);
}

// Gives one of the two ends of the range set by MakeBooleanInfo, so the result can be passed as
// its defaultValue.
[[nodiscard]] double FlagValue(bool isOn)
{
    return isOn ? 1.0 : 0.0;
}

// The description type of a multi-threaded capture class, and the faces of its kind.
template<class TCapture>
struct TEntryKind
{
    using Info = std::remove_cvref_t<decltype(std::declval<const TCapture&>().GetInfo())>;
    using Value = typename TCapture::Value;
    using Writable = TICaptureObject<Value, Info>;
    using ReadOnly = TIConstCaptureObject<Value, Info>;
};

// Copies other into the capture's description with the kind's own copy, which takes every part
// of the kind (range, converter, default, ...) along with the name, comment and metadata.
template<class TCapture, class TInfo>
void CopyDescription(TCapture& capture, const TInfo& other)
{
    // Custom properties take their source by reference, the other kinds by pointer. The test must
    // be made at compile time: the branch not taken is discarded for each TCapture, so a call that
    // does not fit that kind is never compiled.
    if constexpr (std::is_same_v<TCapture, CMTCaptureCustomProperty>)
        capture.GetWritableInfo().CopyFrom(other);
    else
        capture.GetWritableInfo().CopyFrom(&other);
}

} // namespace

std::unique_ptr<Runtime::INamedObjectsFactory>
MakeEntryProxyFactory(const Runtime::IConstDynamicObjectsDictionary& entries,
                      System::IThreadInvoker& invoker)
{
    return std::make_unique<CNamedObjectsMTProxyFactory>(&entries, &invoker);
}

// Only keeps the pointer. The proxy factory itself is built by MakeProxyFactory when a request
// needs it, and Clone gives the same pointer to the copy.
CMTSharedMetadata::CMTSharedMetadata(MetadataProxyFactoryMaker makeProxyFactory)
    : makeProxyFactory(makeProxyFactory)
{
}

CMTSharedMetadata::~CMTSharedMetadata() = default;

// Builds a new factory over this object's entries and invoker on each call. The caller's
// unique_ptr deletes it at the end of the request, so the const queries keep no factory between
// calls.
std::unique_ptr<Runtime::INamedObjectsFactory> CMTSharedMetadata::MakeProxyFactory() const
{
    if (makeProxyFactory == nullptr)
        return nullptr;
    return makeProxyFactory(entries, invoker);
}

void* CMTSharedMetadata::CreateObject(const char* name, const char* interfaceId, void* extra) const
{
    if (aggregate != nullptr)
    {
        // A null from the added factories is not final: the request then goes on to the entry with
        // that name.
        if (void* const object = aggregate->CreateObject(name, interfaceId, extra))
            return object;
    }
    // This factory is deleted on return while the object it made lives on. DestroyObject later
    // builds another one to delete that object, so nothing may depend on both calls meeting the
    // same factory instance.
    const std::unique_ptr<Runtime::INamedObjectsFactory> proxies = MakeProxyFactory();
    if (proxies == nullptr)
        return nullptr;
    return proxies->CreateObject(name, interfaceId, extra);
}

bool CMTSharedMetadata::DestroyObject(void* object, const char* interfaceId) const
{
    // Stopping at the first success matters: once the object is deleted, the second factory must
    // not be handed its pointer.
    if (aggregate != nullptr && aggregate->DestroyObject(object, interfaceId))
        return true;
    const std::unique_ptr<Runtime::INamedObjectsFactory> proxies = MakeProxyFactory();
    return proxies != nullptr && proxies->DestroyObject(object, interfaceId);
}

bool CMTSharedMetadata::CanCreate(const char* name, const char* interfaceId) const
{
    // Asks in the same order as CreateObject. With no added factory and a null makeProxyFactory
    // the answer is false for any name.
    if (aggregate != nullptr && aggregate->CanCreate(name, interfaceId))
        return true;
    const std::unique_ptr<Runtime::INamedObjectsFactory> proxies = MakeProxyFactory();
    return proxies != nullptr && proxies->CanCreate(name, interfaceId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::CreateNamesIterator() const
{
    // The entries are walked directly, not through a proxy factory, so their names are listed even
    // when makeProxyFactory is null.
    std::unique_ptr<NamesIterator> entryNames(entries.CreateNamesIterator());
    std::unique_ptr<NamesIterator> factoryNames(
        aggregate == nullptr ? nullptr : aggregate->CreateNamesIterator());
    // When one side is missing, the other is returned as it is, without a wrapper. If both are
    // missing, release() on the empty pointer gives the null result.
    if (entryNames == nullptr)
        return factoryNames.release();
    if (factoryNames == nullptr)
        return entryNames.release();
    return new Containers::TConstValueIteratorMux<const char*>(std::move(entryNames), std::move(factoryNames));
}

Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    // A recursive lock: the copy may run on a thread that holds it already.
    const Core::CScopedLock guard(&invoker.GetLock());
    // The copy has its own invoker and therefore its own lock, so setting values on its entries
    // below does not use the lock held here.
    auto copy = std::make_unique<CMTSharedMetadata>(makeProxyFactory);
    if (aggregate != nullptr)
        copy->aggregate = aggregate->CloneAggregate();
    // Objects and names come from two separate iterators, paired only by position. This relies on
    // the dictionary walking both in the same order, and on the lists staying unchanged during the
    // walk.
    const std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> objects(
        entries.CreateConstIterator());
    const std::unique_ptr<NamesIterator> names(entries.CreateNamesIterator());
    // Without entries to walk, the copy is complete with its factories alone.
    if (objects == nullptr || names == nullptr)
        return copy.release();
    // Both iterators must advance together, or a value would be stored under another entry's name.
    // An entry that is none of the kinds known to CopyEntry is left out of the copy.
    for (objects->First(), names->First(); !objects->IsDone() && !names->IsDone();
         objects->Next(), names->Next())
        static_cast<void>(copy->CopyEntry(names->GetCurrent(), *objects->GetCurrent()));
    return copy.release();
}

void CMTSharedMetadata::AddObjectsFactory(const Runtime::IClonableNamedObjectsFactory* factory)
{
    if (factory == nullptr)
        return;
    // The aggregate is made with the first factory. Until then it stays null, which the queries
    // and Clone read as no added factories.
    if (aggregate == nullptr)
        aggregate = std::make_unique<CNamedObjectsFactoryAggregate>();
    aggregate->AddFactory(std::unique_ptr<Runtime::IClonableNamedObjectsFactory>(factory->Clone()));
}

template<class TCapture, class TInfo>
TCapture* CMTSharedMetadata::AddEntry(const char* name, const TInfo& info, bool isWritable)
{
    using Kind = TEntryKind<TCapture>;
    // The value borrows the invoker's lock, which must outlive it. The class declares invoker
    // before entries, so the entries are destroyed first; keep that order.
    auto capture = std::make_unique<TCapture>(&invoker.GetLock());
    CopyDescription(*capture, info);
    // The capture was built before its description was copied, so its value has to be brought to
    // the new default here. Otherwise a string entry whose default is "a;b" would still start as
    // "".
    capture->SetValue(info.GetDefault());
    // Metadata entries need no persistency policy (they are never groups), no post-create
    // callbacks and no delay-load thread.
    const CCaptureDynamicObjectBuilder builder(nullptr, nullptr, nullptr);
    // Kept because release() below gives up the owning pointer, and the caller still needs the
    // concrete type to set the value.
    TCapture* const added = capture.get();
    // The face chosen here is what marks an entry as writable or read-only: CopyEntryOfKind later
    // queries for it to give a clone the same access.
    Runtime::IDynamicObject* const object =
        isWritable ? builder.CreateCaptureDynamicObject(
                         static_cast<typename Kind::Writable*>(capture.release()), true, 0)
                   : builder.CreateCaptureDynamicObject(
                         static_cast<typename Kind::ReadOnly*>(capture.release()), true, 0);
    // A refused name gives null, which the key setters ignore, so the first call for a key wins.
    // SetLocked() followed by SetLockedDefault(false) leaves the read-only entry at 1.
    if (!entries.AddObject(name, object, true))
        return nullptr;
    return added;
}

template<class TCapture>
bool CMTSharedMetadata::CopyEntryOfKind(const char* name, const Runtime::IDynamicObject& source)
{
    using Kind = TEntryKind<TCapture>;
    // The writable face is tried first, so a source that offers both faces is copied as writable.
    if (const auto* const writable = Runtime::QueryInterface<typename Kind::Writable>(&source))
    {
        // AddEntry leaves the new entry at its default; the source's current value is then set
        // over it.
        if (TCapture* const entry = AddEntry<TCapture>(name, writable->GetInfo(), true))
            entry->SetValue(writable->GetValue());
        // True reports that the kind matched, even if the name was refused, so CopyEntry does not
        // go on to try other kinds.
        return true;
    }
    if (const auto* const readOnly = Runtime::QueryInterface<typename Kind::ReadOnly>(&source))
    {
        // A read-only entry can also differ from its default, because AddParam gives its creator
        // the concrete value to set.
        if (TCapture* const entry = AddEntry<TCapture>(name, readOnly->GetInfo(), false))
            entry->SetValue(readOnly->GetValue());
        return true;
    }
    return false;
}

// The chain stops at the first kind that recognises the source, so one source adds at most one
// entry. A new kind of entry needs a line here, or Clone will leave it out.
bool CMTSharedMetadata::CopyEntry(const char* name, const Runtime::IDynamicObject& source)
{
    return CopyEntryOfKind<CMTCaptureParam>(name, source) ||
           CopyEntryOfKind<CMTCaptureString>(name, source) ||
           CopyEntryOfKind<CMTCaptureCurve>(name, source) ||
           CopyEntryOfKind<CMTCaptureSurface>(name, source) ||
           CopyEntryOfKind<CMTCaptureCustomProperty>(name, source);
}

CMTCaptureParam* CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo* info)
{
    if (info == nullptr)
        return nullptr;
    return AddEntry<CMTCaptureParam>(name, *info, false);
}

CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo* info)
{
    if (info == nullptr)
        return nullptr;
    return AddEntry<CMTCaptureString>(name, *info, true);
}

void CMTSharedMetadata::SetLocked()
{
    const CParamInfo info =
        MakeBooleanInfo(1.0, "Locked", "Item is Locked when loading presets", kOffOnTexts);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataLocked, info, false));
}

void CMTSharedMetadata::SetLockedDefault(bool isLocked)
{
    // isLocked becomes the default of the description and, through AddEntry, the first value.
    // Later writes change only the value, and Clone carries over both.
    const CParamInfo info = MakeBooleanInfo(
        FlagValue(isLocked), "Locked", "If true, item is Locked when loading presets", kOffOnTexts);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataLocked, info, true));
}

void CMTSharedMetadata::SetLockContext(const char* contexts, bool isWritable)
{
    // The contexts are passed as the default text, from which AddEntry takes the entry's first
    // value.
    const CStringInfo info("Lock Context", nullptr, contexts);
    static_cast<void>(AddEntry<CMTCaptureString>(kMetadataLockContext, info, isWritable));
}

void CMTSharedMetadata::SetPersistenceContext(const char* contexts)
{
    const CStringInfo info("Persistence Context", nullptr, contexts);
    static_cast<void>(AddEntry<CMTCaptureString>(kMetadataPersistenceContext, info, false));
}

void CMTSharedMetadata::SetPersistent(bool isPersistent)
{
    const CParamInfo info = MakeBooleanInfo(FlagValue(isPersistent), "Persistent",
                                            "Object not saved if false", kNoYesTexts);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataPersistent, info, false));
}

void CMTSharedMetadata::SetReadOnly()
{
    const CParamInfo info =
        MakeBooleanInfo(1.0, "Read Only", "Object not editable if true", kNoYesTexts);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataReadOnly, info, false));
}

void CMTSharedMetadata::SetIsReference()
{
    const CParamInfo info = MakeBooleanInfo(
        1.0, "Is Reference Type", "Object can be cloned without much memory usage", kNoYesTexts);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataIsReference, info, false));
}

void CMTSharedMetadata::SetMaxSlope(double maxSlope)
{
    // The upper end is also the default: a maxSlope of 0.5 gives the range 0 to 0.5, starting at
    // 0.5. A negative maxSlope would put the upper end below the lower one.
    const CParamInfo info(kParamTypeReal, 0.0, maxSlope, maxSlope, "Max Parameter Slope");
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataMaxSlope, info, false));
}

void CMTSharedMetadata::SetSelfPlugin()
{
    // These setters also leave existing keys alone. If SetPersistent(true) was called earlier,
    // this call does not turn it off.
    SetPersistent(false);
    SetReadOnly();
    SetIsReference();
    const CParamInfo info = MakeBooleanInfo(1.0, "[Private]", nullptr, nullptr);
    static_cast<void>(AddEntry<CMTCaptureParam>(kMetadataSelfPlugin, info, false));
}

} // namespace Mirren::DataModel::Objects
