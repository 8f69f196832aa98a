// The named-objects proxy factory: one process-wide table from interface id to the callbacks that
// make and delete the proxy for that face, built once and then only read.
#include "Mirren/DataModel/NamedObjectsMTProxyFactory.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/ConstActionMTProxy.h"
#include "Mirren/DataModel/ConstCaptureObjectMTProxy.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/NamedObjectProxies.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace Mirren::DataModel::Objects
{
namespace
{

using System::IThreadInvoker;

// Makes the proxy of object's source face and returns it as the face named by interfaceId; null
// when object does not answer the source face or interfaceId is not the callback's own.
using CreateProxy = void* (*)(Runtime::IDynamicObject& object, const char* interfaceId,
                              IThreadInvoker* proxyInvoker, IThreadInvoker* sourceInvoker);
// Deletes object (nothing for null) through the face named by interfaceId; false, deleting
// nothing, when interfaceId is not the callback's own.
using DestroyProxy = bool (*)(void* object, const char* interfaceId);

struct SRow
{
    // The face asked of the dictionary's object.
    const char* sourceId;
    CreateProxy create;
    DestroyProxy destroy;
};

using Table = std::unordered_map<std::string_view, SRow>;

// The proxy faces of the value kinds, by which a caller that also wants to bring the proxy up to
// date (IProxyValueUpdate) asks for it. Only this table knows them; the lower-case letters of
// the other ids belong to those ids.
constexpr char kParamProxyId[] = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
constexpr char kConstParamProxyId[] = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
constexpr char kStringProxyId[] = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";
constexpr char kConstStringProxyId[] = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
constexpr char kCurveProxyId[] = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";
constexpr char kConstCurveProxyId[] = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
constexpr char kSurfaceProxyId[] = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";
constexpr char kConstSurfaceProxyId[] = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
constexpr char kCustomPropertyProxyId[] = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";
constexpr char kConstCustomPropertyProxyId[] = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";

template<class Face>
[[nodiscard]] constexpr const char* IdOf() noexcept
{
    return Runtime::TTypeIds<Face>::GetInterfaceId();
}

template<class Face>
[[nodiscard]] Face* SourceFace(Runtime::IDynamicObject& object)
{
    return static_cast<Face*>(object.GetInterface(IdOf<Face>()));
}

template<class Face>
[[nodiscard]] bool DeleteAs(void* object, const char* interfaceId)
{
    if (!Core::StringEquals(interfaceId, IdOf<Face>()))
        return false;
    delete static_cast<Face*>(object);
    return true;
}

// The proxy of one face of a value kind, handed out as that face or as its proxy face: Proxy is
// built over Source, Face is the face itself and ProxyFace the face that adds IProxyValueUpdate.
template<class Source, class Proxy, class ProxyFace, const char* kProxyId>
struct TValueFaceRows
{
    static void* Create(Runtime::IDynamicObject& object, const char* interfaceId,
                        IThreadInvoker* proxyInvoker, IThreadInvoker* sourceInvoker)
    {
        const bool isProxyFace = Core::StringEquals(interfaceId, kProxyId);
        if (!isProxyFace && !Core::StringEquals(interfaceId, IdOf<Source>()))
            return nullptr;
        Source* const source = SourceFace<Source>(object);
        if (source == nullptr)
            return nullptr;
        auto* const proxy = new Proxy(source, proxyInvoker, sourceInvoker);
        if (isProxyFace)
            return static_cast<ProxyFace*>(proxy);
        return static_cast<Source*>(proxy);
    }

    static bool Destroy(void* object, const char* interfaceId)
    {
        if (!Core::StringEquals(interfaceId, kProxyId))
            return DeleteAs<Source>(object, interfaceId);
        delete static_cast<ProxyFace*>(object);
        return true;
    }

    static void AddTo(Table& table)
    {
        const SRow row{IdOf<Source>(), &Create, &Destroy};
        table.emplace(IdOf<Source>(), row);
        table.emplace(kProxyId, row);
    }
};

// The writable and the read-only face of one value kind.
template<typename T, class IConstInfo, class CInfo, const char* kProxyId, const char* kConstProxyId>
void AddValueKind(Table& table)
{
    using Writable = TICaptureObject<T, IConstInfo>;
    using ReadOnly = TIConstCaptureObject<T, IConstInfo>;
    TValueFaceRows<Writable, TCaptureObjectMTProxy<Writable, ReadOnly, CInfo>,
                   TICaptureObjectProxy<ReadOnly, Writable>, kProxyId>::AddTo(table);
    TValueFaceRows<ReadOnly, TConstCaptureObjectMTProxy<ReadOnly, CInfo>,
                   TIConstCaptureObjectProxy<ReadOnly>, kConstProxyId>::AddTo(table);
}

// A face whose proxy is handed out as the face itself.
template<class Face, class Proxy>
struct TFaceRow
{
    static void* Create(Runtime::IDynamicObject& object, const char* interfaceId,
                        IThreadInvoker* proxyInvoker, IThreadInvoker* sourceInvoker)
    {
        if (!Core::StringEquals(interfaceId, IdOf<Face>()))
            return nullptr;
        Face* const source = SourceFace<Face>(object);
        if (source == nullptr)
            return nullptr;
        // The serialization proxies only call into the source's thread; they post nothing.
        if constexpr (std::is_constructible_v<Proxy, Face*, IThreadInvoker*>)
            return static_cast<Face*>(new Proxy(source, sourceInvoker));
        else
            return static_cast<Face*>(new Proxy(source, proxyInvoker, sourceInvoker));
    }

    static void AddTo(Table& table)
    {
        table.emplace(IdOf<Face>(), SRow{IdOf<Face>(), &Create, &DeleteAs<Face>});
    }
};

[[nodiscard]] Table BuildTable()
{
    Table table;
    AddValueKind<double, IConstParamInfo, CParamInfo, kParamProxyId, kConstParamProxyId>(table);
    AddValueKind<const char*, IConstStringInfo, CStringInfo, kStringProxyId, kConstStringProxyId>(
        table);
    AddValueKind<const Math::IFunction&, IConstCurveInfo, CCurveInfo, kCurveProxyId,
                 kConstCurveProxyId>(table);
    AddValueKind<const Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo, kSurfaceProxyId,
                 kConstSurfaceProxyId>(table);
    AddValueKind<const IDynamicPropertyValue&, IConstCustomPropertyInfo, CCustomPropertyInfo,
                 kCustomPropertyProxyId, kConstCustomPropertyProxyId>(table);
    TFaceRow<IConstAction, CConstActionMTProxy>::AddTo(table);
    TFaceRow<IConstObjectInfo, Detail::CConstObjectInfoProxy>::AddTo(table);
    TFaceRow<Core::IValueChangedEventProvider, Detail::CValueChangedEventProviderMTProxy>::AddTo(
        table);
    TFaceRow<Serialization::IValueSerialize, Detail::CValueSerializeProxy>::AddTo(table);
    TFaceRow<Serialization::IValueDeSerialize, Detail::CValueDeSerializeProxy>::AddTo(table);
    TFaceRow<Serialization::IValueSerializable, Detail::CValueSerializableProxy>::AddTo(table);
    return table;
}

// Built by the first caller on any thread, under the language's one-time initialisation; never
// changed afterwards, so every thread reads it without a lock.
[[nodiscard]] const Table& GetTable()
{
    static const Table table = BuildTable();
    return table;
}

// The row of interfaceId; null for a null id or one without a row.
[[nodiscard]] const SRow* FindRow(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    const Table& table = GetTable();
    const auto found = table.find(interfaceId);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(
    const Runtime::IConstDynamicObjectsDictionary* dictionary,
    System::IThreadInvoker* sourceInvoker)
    : dictionary(dictionary), sourceInvoker(sourceInvoker)
{
    static_cast<void>(GetTable());
}

CNamedObjectsMTProxyFactory::~CNamedObjectsMTProxyFactory() = default;

void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId,
                                                void* extra) const
{
    Runtime::IDynamicObject* const object =
        dictionary == nullptr ? nullptr : dictionary->GetObject(name);
    if (object == nullptr || sourceInvoker == nullptr)
        return nullptr;
    const SRow* const row = FindRow(interfaceId);
    if (row == nullptr || row->create == nullptr)
        return nullptr;
    return row->create(*object, interfaceId, static_cast<IThreadInvoker*>(extra), sourceInvoker);
}

bool CNamedObjectsMTProxyFactory::DestroyObject(void* object, const char* interfaceId) const
{
    const SRow* const row = FindRow(interfaceId);
    if (row == nullptr || row->destroy == nullptr)
        return false;
    return row->destroy(object, interfaceId);
}

bool CNamedObjectsMTProxyFactory::CanCreate(const char* name, const char* interfaceId) const
{
    const SRow* const row = FindRow(interfaceId);
    if (row == nullptr || row->create == nullptr || sourceInvoker == nullptr ||
        dictionary == nullptr)
        return false;
    const Runtime::IDynamicObject* const object = dictionary->GetObject(name);
    return object != nullptr && object->GetInterface(row->sourceId) != nullptr;
}

Containers::IConstValueIterator<const char*>*
CNamedObjectsMTProxyFactory::CreateNamesIterator() const
{
    return dictionary == nullptr ? nullptr : dictionary->CreateNamesIterator();
}

} // namespace Mirren::DataModel::Objects
