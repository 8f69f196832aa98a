// Custom-property values that go on loading in the background after they were created (a hosted
// plug-in that opens on a worker thread), and how their holders learn that loading finished.
#pragma once

#include "Mirren/Core/Command.h"

namespace Mirren::DataModel::Objects
{

class IDynamicPropertyValue;

// A registration of a listener with a value that is still loading. Deleting it unregisters the
// listener: once the destructor has returned, the listener is never called again.
class IDelayLoadConnection
{
public:
    virtual ~IDelayLoadConnection() {}
};

// The face of a value whose loading may still be in progress. The loading is shared by the value
// and its clones, so a registration outlives the value object it was made through: readers copy
// values and destroy their own copies long before loading ends. The listener is told, on the
// loading thread, with the finished value; it must copy what it keeps, since the value belongs to
// the loader.
class IDelayLoadedValue
{
public:
    // Values answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}";

    using IListener = Core::TIArgCommand<const IDynamicPropertyValue&>;

    // A new registration owned by the caller; the listener is borrowed and must stay valid until
    // the registration is deleted. Null when loading already finished (nothing will be told).
    [[nodiscard]] virtual IDelayLoadConnection* AddLoadListener(IListener* listener) = 0;
    [[nodiscard]] virtual bool IsLoading() const = 0;
    virtual ~IDelayLoadedValue() {}
};

} // namespace Mirren::DataModel::Objects
