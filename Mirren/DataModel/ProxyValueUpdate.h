// How the owner of a proxy of a model value brings the proxy's clients up to date on the proxy's
// thread, and switches the following of the source off and on.
#pragma once

namespace Mirren::DataModel
{

class IProxyValueUpdate
{
public:
    // Fires, on the proxy's thread, the notifications that the source's changes left pending.
    virtual void Update() = 0;
    // While off, the proxy fetches nothing from its source and fires no value or description
    // notification: reads answer what was last fetched. Writes and gestures still reach the
    // source. Switching it on fetches nothing by itself; the next read or Update does.
    virtual void SetUpdateEnabled(bool isEnabled) = 0;
    virtual ~IProxyValueUpdate() {}
};

} // namespace Mirren::DataModel
