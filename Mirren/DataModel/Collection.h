// Collections of model objects: content that exists once per item, whose number of items can
// change while the model runs, seen through the faces under which dynamic objects hand them out.
#pragma once

#include "Mirren/Containers/Count.h"
#include "Mirren/Core/Disconnect.h"

namespace Mirren::Core
{
class IEventProvider;
template<typename Arg>
class TIArgEventProvider;
} // namespace Mirren::Core

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
namespace Objects
{
class IConstParamInfo;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::DataModel
{

// One item of a collection: the objects built for it, by name.
class ICollectionItem : public virtual Core::IDisconnect
{
public:
    // The item's object called name, or null when the item has none (or name is null).
    [[nodiscard]] virtual Runtime::IDynamicObject* GetObject(const char* name) const = 0;
    ~ICollectionItem() override {}
};

// GetCount is the number of items the collection holds. Both events fire synchronously on the
// collection's thread.
class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
    // The name under which its run-time type record prints.
    static constexpr const char* kTypeName = "IConstCollection";

    // Notified with the new count before items are added or removed.
    [[nodiscard]] virtual Core::TIArgEventProvider<int>& GetCountChangedEvent() = 0;
    // Notified after items have been added or removed.
    [[nodiscard]] virtual Core::IEventProvider& GetItemsChangedEvent() = 0;
    // The item at index, or null when index is outside 0 to GetCount() - 1 or the slot is empty.
    [[nodiscard]] virtual ICollectionItem* GetItem(int index) const = 0;
    // Builds the prototype item, once: the item whose id ends in "[]", made with scripts off so
    // that scripts can be compiled against its objects before any real item exists. True when
    // it was built without error, was built before, or there is nothing to build it from.
    virtual bool Precompile() = 0;
    ~IConstCollection() override {}
};

// SetCount asks for a number of items; a collection may keep its count within bounds of its own,
// so GetCount afterwards need not equal what was asked.
class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
public:
    static constexpr const char* kInterfaceId = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
    static constexpr const char* kTypeName = "ICollection";

    // The parameter that shows and sets the count ("<id>.count"), owned by the model that
    // registered it; null when none was made or the collection is disconnected.
    [[nodiscard]] virtual TICaptureObject<double, Objects::IConstParamInfo>* GetCountValue() const = 0;
    ~ICollection() override {}
};

} // namespace Mirren::DataModel
