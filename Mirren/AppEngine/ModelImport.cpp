// Importing the objects of other models, through thread proxies or by reference.
#include "Mirren/AppEngine/ModelImport.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/DataModel/ConstActionMTProxy.h"
#include "Mirren/DataModel/ConstCaptureObjectMTProxy.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/NamedObjectsMTProxyFactory.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <memory>
#include <optional>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::TCaptureObjectMTProxy;
using DataModel::TConstCaptureObjectMTProxy;
using DataModel::TICaptureObjectProxy;
using DataModel::TIConstCaptureObjectProxy;

// The entry of an imported model answers two ids: its proxy factory's and the model's.
constexpr std::size_t kModelEntryParts = 2;

// Joins prefix and name with a dot: "eq" and "gain" give "eq.gain". A null or empty prefix gives
// "gain" alone, without a leading dot. name goes straight into a std::string, so it must not be
// null.
[[nodiscard]] std::string MakeFullName(const char* prefix, const char* name)
{
    if (prefix == nullptr || *prefix == '\0')
        return name;
    return std::string(prefix) + "." + name;
}

// A null exposure admits every name. Otherwise the exposure is asked about the full name, prefix
// included, not about the object's own name.
[[nodiscard]] bool IsAdmitted(const ISkinModelExposure* exposure, const std::string& fullName)
{
    return exposure == nullptr || exposure->IsExposed(fullName.c_str());
}

// Runs visit(name, fullName) for each name of objects, with the full name under prefix; true when
// every run returned true.
template<typename Visit>
bool VisitFullNames(const Runtime::IConstDynamicObjectsDictionary& objects, const char* prefix,
                    Visit visit)
{
    // The iterator comes from the dictionary as a new object; the unique_ptr deletes it on every
    // way out.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        objects.CreateNamesIterator());
    // Goes from true to false and never back: one failed visit marks the whole run, yet the loop
    // continues, so later names still get their turn. An empty dictionary gives true.
    bool isEveryVisitDone = true;
    for (names->First(); !names->IsDone(); names->Next())
    {
        // visit needs both names: the own name finds the object in objects, the full name is what
        // target knows it by. The full name is a temporary that ends with the call, so visit must
        // not keep a pointer to it.
        const char* const name = names->GetCurrent();
        if (!visit(name, MakeFullName(prefix, name)))
            isEveryVisitDone = false;
    }
    return isEveryVisitDone;
}

// Adds each object of collection that exposure admits and excluded (may be null) does not to
// target's dictionary under its full name, without ownership; true when every add succeeded.
bool AddCollectionObjects(ISkinModel& target, const Runtime::IDynamicObjectsDictionary& collection,
                          const char* prefix, const ISkinModelExposure* exposure,
                          const ISkinModelExposure* excluded)
{
    Runtime::IDynamicObjectsDictionary& targetObjects = target.GetObjects();
    const auto addOne = [&](const char* name, const std::string& fullName)
    {
        // An object that is filtered out counts as done. Returning false here would make the
        // import report a failure for a mere filter.
        if (!IsAdmitted(exposure, fullName))
            return true;
        // Tested after exposure, so exclusion wins when both name the same object.
        if (excluded != nullptr && excluded->IsExposed(fullName.c_str()))
            return true;
        // The lookup uses the own name and the entry the full one. The final false leaves
        // ownership with collection, so target holds a pointer that collection must keep valid.
        return targetObjects.AddObject(fullName.c_str(), collection.GetObject(name), false);
    };
    return VisitFullNames(collection, prefix, addOne);
}

// What every proxy of one import shares.
struct SProxyImport
{
    // Filled once per import and passed on by const reference. It owns nothing, so it must not
    // outlive the call that built it.
    ISkinModel& target;
    const ISkinModelExposure* exposure;
    System::IThreadInvoker* proxyInvoker;
    System::IThreadInvoker* sourceInvoker;
};

// The shape shared by ISkinModel's registrations of writable proxies: name, proxy, exposure,
// ownership flag. It lets ImportValue serve every value kind. Mind the order: the alias takes W
// before R, the proxy interface R before W.
template<class W, class R>
using TWritableAdd = bool (ISkinModel::*)(const char*, TICaptureObjectProxy<R, W>*,
                                          const ISkinModelExposure*, bool);
template<class R>
using TConstAdd = bool (ISkinModel::*)(const char*, TIConstCaptureObjectProxy<R>*,
                                       const ISkinModelExposure*, bool);

// Hands target a proxy of object's writable face W, or else of its read-only face R. The result
// of the add; nothing when object answers neither face.
template<class W, class R, class CInfo>
[[nodiscard]] std::optional<bool> ImportValue(Runtime::IDynamicObject& object, const char* fullName,
                                              const SProxyImport& import,
                                              TWritableAdd<W, R> addWritable, TConstAdd<R> addConst)
{
    // W is asked for first, so an object that answers both faces ends here and the read-only
    // branch sees only objects without W.
    if (W* const writable = Runtime::QueryInterface<W>(&object))
    {
        using Proxy = TCaptureObjectMTProxy<W, R, CInfo>;
        // The last argument hands the proxy over to target. The bool returned becomes a filled
        // optional, so a refused add is a held false, which differs from an empty result.
        return (import.target.*addWritable)(
            fullName, new Proxy(writable, import.proxyInvoker, import.sourceInvoker),
            import.exposure, true);
    }
    if (R* const readOnly = Runtime::QueryInterface<R>(&object))
    {
        using Proxy = TConstCaptureObjectMTProxy<R, CInfo>;
        // The target's invoker comes first and the source's second, as for the writable proxy.
        // Both have the same type, so swapping them would compile unnoticed.
        return (import.target.*
                addConst)(fullName, new Proxy(readOnly, import.proxyInvoker, import.sourceInvoker),
                          import.exposure, true);
    }
    // An empty result tells ImportThroughProxy to try the next kind; a false would end the search
    // there.
    return std::nullopt;
}

// Actions are imported through a read-only face alone, so they need no writable branch and bypass
// ImportValue. The result follows the same convention: empty when object is no action, otherwise
// the outcome of the add.
[[nodiscard]] std::optional<bool> ImportAction(Runtime::IDynamicObject& object,
                                               const char* fullName, const SProxyImport& import)
{
    DataModel::Objects::IConstAction* const action =
        Runtime::QueryInterface<DataModel::Objects::IConstAction>(&object);
    if (action == nullptr)
        return std::nullopt;
    return import.target.AddConstActionThreadProxy(
        fullName,
        new DataModel::Objects::CConstActionMTProxy(action, import.proxyInvoker,
                                                    import.sourceInvoker),
        import.exposure, true);
}

// The kinds are tried in a fixed order, each writable face before its read-only face, and the
// first face the object answers decides: a writable value always gets a writable proxy.
[[nodiscard]] std::optional<bool> ImportThroughProxy(Runtime::IDynamicObject& object,
                                                     const char* fullName,
                                                     const SProxyImport& import)
{
    // The condition tests whether the optional is filled, not the bool inside it. A refused add, a
    // held false, therefore returns at once and the object is not tried again as another kind.
    if (auto added = ImportValue<ISkinModel::Surface, ISkinModel::ConstSurface,
                                 DataModel::Objects::CSurfaceInfo>(
            object, fullName, import, &ISkinModel::AddSurfaceThreadProxy,
            &ISkinModel::AddConstSurfaceThreadProxy))
        return added;
    if (auto added =
            ImportValue<ISkinModel::Curve, ISkinModel::ConstCurve, DataModel::Objects::CCurveInfo>(
                object, fullName, import, &ISkinModel::AddCurveThreadProxy,
                &ISkinModel::AddConstCurveThreadProxy))
        return added;
    if (auto added = ImportValue<ISkinModel::Property, ISkinModel::ConstProperty,
                                 DataModel::Objects::CCustomPropertyInfo>(
            object, fullName, import, &ISkinModel::AddPropertyThreadProxy,
            &ISkinModel::AddConstPropertyThreadProxy))
        return added;
    // Actions come before parameters and strings, so an object that answers an action face and a
    // parameter face is imported as an action.
    if (auto added = ImportAction(object, fullName, import))
        return added;
    if (auto added =
            ImportValue<ISkinModel::Param, ISkinModel::ConstParam, DataModel::Objects::CParamInfo>(
                object, fullName, import, &ISkinModel::AddParamThreadProxy,
                &ISkinModel::AddConstParamThreadProxy))
        return added;
    // The last kind: an empty result from here means that no face matched, which the caller takes
    // as an object to pass over.
    return ImportValue<ISkinModel::String, ISkinModel::ConstString,
                       DataModel::Objects::CStringInfo>(object, fullName, import,
                                                        &ISkinModel::AddStringThreadProxy,
                                                        &ISkinModel::AddConstStringThreadProxy);
}

// The entry under which a model of another thread is reached by name.
[[nodiscard]] bool AddModelEntry(ISkinModel& target, ISkinModel& source,
                                 System::IThreadInvoker* sourceInvoker)
{
    auto entry = std::make_unique<Runtime::CDynamicObject>(kModelEntryParts);
    bool isComplete = AddNamedObjectsFactoryInterface(
        *entry,
        new DataModel::Objects::CNamedObjectsMTProxyFactory(&source.GetObjects(), sourceInvoker),
        true);
    // The call stands left of the && so that it runs even when the factory could not be added. The
    // false keeps source borrowed: deleting the entry must not delete the model.
    isComplete = AddSkinModelInterface(*entry, &source, false) && isComplete;
    // The entry goes into the dictionary first, whatever isComplete says; a missing part only
    // makes the result false. release() gives up the pointer because the true makes the dictionary
    // its owner.
    return target.GetObjects().AddObject(source.GetId(), entry.release(), true) && isComplete;
}

} // namespace

bool ImportModel(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure)
{
    System::IThreadInvoker* const sourceInvoker = source.GetThreadInvoker();
    // Dereferenced just below, so the id must not be null. An empty one marks a model without a
    // name: it gets no entry, and its objects keep their bare names.
    const char* const name = source.GetId();
    bool isImported = true;
    if (*name != '\0' && IsAdmitted(exposure, name))
        isImported = AddModelEntry(target, source, sourceInvoker);
    // Standing left of the &&, the objects are imported even when the model's entry was refused.
    return ImportObjectsThroughProxies(target, name, sourceInvoker, source.GetObjects(),
                                       exposure) &&
           isImported;
}

bool ImportObjectsThroughProxies(ISkinModel& target, const char* prefix,
                                 System::IThreadInvoker* sourceInvoker,
                                 const Runtime::IConstDynamicObjectsDictionary& sourceObjects,
                                 const ISkinModelExposure* exposure)
{
    const SProxyImport import{target, exposure, target.GetThreadInvoker(), sourceInvoker};
    const auto importOne = [&](const char* name, const std::string& fullName)
    {
        Runtime::IDynamicObject* const object = sourceObjects.GetObject(name);
        // A name without an object and a name that the exposure rejects both count as success, so
        // neither turns the result false.
        if (object == nullptr || !IsAdmitted(exposure, fullName))
            return true;
        const std::optional<bool> added = ImportThroughProxy(*object, fullName.c_str(), import);
        // Three outcomes become two: no matching face gives true, an added proxy gives true, and
        // only a refused add gives false.
        return !added.has_value() || *added;
    };
    return VisitFullNames(sourceObjects, prefix, importOne);
}

bool ImportObjects(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure)
{
    return ImportObjectsExcept(target, source, exposure, nullptr);
}

bool ImportObjectsExcept(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure,
                         const ISkinModelExposure* excluded)
{
    // The source's id is the prefix: "gain" of a model named "eq" enters target as "eq.gain".
    return AddCollectionObjects(target, source.GetObjects(), source.GetId(), exposure, excluded);
}

bool ExposeObjectCollection(ISkinModel& model, const Runtime::IDynamicObjectsDictionary& collection,
                            const char* prefix, const ISkinModelExposure* filter)
{
    return AddCollectionObjects(model, collection, prefix, filter, nullptr);
}

void RemoveObjectsOf(ISkinModel& target, ISkinModel& source)
{
    // Names are read from source while the entries leave target. They are own names: for "gain"
    // the entry "gain" goes, whereas an entry "eq.gain" made with a prefix stays.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        source.GetObjects().CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next())
        target.RemoveObject(names->GetCurrent());
}

bool ParseModelText(const char* text, ISkinModel& model, Core::IMessageLog* log,
                    ModelTextHook hook)
{
    // Declared before the factory, which holds its address: locals are destroyed in reverse order,
    // so the parser outlives the factory.
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &model, nullptr);
    // The factory is a local of this function, so a hook must not keep the pointer after the call.
    if (hook != nullptr)
        hook(&factory, text);
    return factory.ParseModelText(text);
}

bool AddNamedObjectsFactoryInterface(Runtime::CDynamicObject& object,
                                     Runtime::INamedObjectsFactory* factory, bool owned)
{
    // The wrapper is created in either case; owned only decides whether factory is deleted along
    // with it.
    return object.AddSubObject(new Core::TOwnership<Runtime::INamedObjectsFactory>(factory, owned),
                               Runtime::INamedObjectsFactory::kInterfaceId);
}

bool AddSkinModelInterface(Runtime::CDynamicObject& object, ISkinModel* model, bool owned)
{
    return object.AddSubObject(new Core::TOwnership<ISkinModel>(model, owned),
                               ISkinModel::kInterfaceId);
}

} // namespace Mirren::AppEngine
