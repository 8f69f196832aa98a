// Links and other followers that the skin model keeps: it can cut them loose from the values they
// connect, and hold them still for a while without losing their settings.
#pragma once

#include "Mirren/Core/Disconnect.h"

namespace Mirren::DataModel
{

class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    // While paused the object ignores the changes and gestures of what it follows; resuming lets
    // it catch up. Setting the state it already has does nothing.
    virtual void Pause(bool isPaused) = 0;
    virtual ~IDisconnectAndPause() {}
};

} // namespace Mirren::DataModel
