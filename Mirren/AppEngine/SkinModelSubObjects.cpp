// The skin model's sub-objects that are entries of their own and need no value of their own: the
// description views, an object's change event under its id, and the objects of a description's
// metadata, registered as objects of their kinds (so that they bring their own sub-objects).
#include "Mirren/AppEngine/SkinModelSubObjects.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

constexpr char kMetadataInfix[] = ".meta.";
constexpr char kValueChangedSuffix[] = ".value_changed";

[[nodiscard]] bool IsAdmitted(const ISkinModelExposure* filter, const std::string& name)
{
    return filter == nullptr || filter->IsExposed(name.c_str());
}

// Registers object, made by a metadata factory as T, through the plain registration of its kind,
// handed over to the model.
template<class T, bool (ISkinModel::*Add)(const char*, T*, const ISkinModelExposure*, bool)>
bool RegisterMetadataObject(ISkinModel& model, const char* id, void* object,
                            const ISkinModelExposure* filter)
{
    return (model.*Add)(id, static_cast<T*>(object), filter, true);
}

// The kinds a metadata item is asked for, in order: the first that yields an object is taken.
struct CMetadataKind
{
    const char* interfaceId;
    bool (*registerObject)(ISkinModel&, const char*, void*, const ISkinModelExposure*);
};

template<class T, bool (ISkinModel::*Add)(const char*, T*, const ISkinModelExposure*, bool)>
[[nodiscard]] CMetadataKind MetadataKind()
{
    return {Runtime::TTypeIds<T>::GetInterfaceId(), &RegisterMetadataObject<T, Add>};
}

} // namespace

bool CSkinModel::AddInfoView(const char* id, const char* suffix,
                             const DataModel::Objects::IConstParamInfo& info, const Filter* filter)
{
    const std::string name = std::string(id) + suffix;
    if (!IsAdmitted(filter, name))
        return true;
    auto entry = std::make_unique<Runtime::CDynamicObject>(1);
    entry->AddSubObject(new Core::TOwnership<DataModel::Objects::IConstParamInfo>(
                            const_cast<DataModel::Objects::IConstParamInfo*>(&info), false),
                        DataModel::Objects::IConstParamInfo::kInterfaceId);
    return objects.AddObject(name.c_str(), entry.release(), true);
}

bool CSkinModel::AddValueChangedEvent(const char* id, Core::IValueChangedEventProvider& provider,
                                      const Filter* filter)
{
    const std::string name = std::string(id) + kValueChangedSuffix;
    if (!IsAdmitted(filter, name))
        return true;
    return AddEvent(name.c_str(), &provider.GetValueChangedEvent(), filter, false);
}

bool CSkinModel::AddMetadataObjects(const char* id,
                                    const Runtime::IClonableNamedObjectsFactory* metadata,
                                    const Filter* filter)
{
    if (metadata == nullptr)
        return true;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        metadata->CreateNamesIterator());
    if (names == nullptr)
        return true;
    const CMetadataKind kinds[] = {
        MetadataKind<Param, &ISkinModel::AddParam>(),
        MetadataKind<ConstParam, &ISkinModel::AddConstParam>(),
        MetadataKind<String, &ISkinModel::AddString>(),
        MetadataKind<ConstString, &ISkinModel::AddConstString>(),
        MetadataKind<Curve, &ISkinModel::AddCurve>(),
        MetadataKind<ConstCurve, &ISkinModel::AddConstCurve>(),
        MetadataKind<Surface, &ISkinModel::AddSurface>(),
        MetadataKind<ConstSurface, &ISkinModel::AddConstSurface>(),
        MetadataKind<Property, &ISkinModel::AddProperty>(),
        MetadataKind<ConstProperty, &ISkinModel::AddConstProperty>(),
    };
    bool result = true;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const item = names->GetCurrent();
        const std::string name = std::string(id) + kMetadataInfix + item;
        if (!IsAdmitted(filter, name))
            continue;
        // An item that answers none of the kinds counts as registered.
        for (const CMetadataKind& kind : kinds)
        {
            void* const object =
                metadata->CreateObject(item, kind.interfaceId, static_cast<void*>(invoker));
            if (object == nullptr)
                continue;
            result = kind.registerObject(*this, name.c_str(), object, filter) && result;
            break;
        }
    }
    return result;
}

} // namespace Mirren::AppEngine
