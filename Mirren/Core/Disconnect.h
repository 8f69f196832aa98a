// Objects that follow or run something they were given (a command, a source value) and can be
// cut loose from it while they stay alive.
#pragma once

namespace Mirren::Core
{

// After Disconnect the object keeps answering its interfaces but no longer reaches what it was
// connected to; whatever it owned of it has been deleted.
class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() {}
};

} // namespace Mirren::Core
