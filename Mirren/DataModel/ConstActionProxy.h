// An action seen from another thread: the action's own read-only face, which the proxy's owner
// can also bring up to date.
#pragma once

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ProxyValueUpdate.h"

namespace Mirren::DataModel::Objects
{

// Answers IConstAction (and through it IConstEnable and ICommand); it has no IAction face, so
// the proxy cannot enable or disable the action it mirrors.
class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate
{
public:
    virtual ~IConstActionProxy() {}
};

} // namespace Mirren::DataModel::Objects
