// An event provider that relays the notifications of a source that can be switched, so that
// listeners register once on the wrapper and follow whatever source it is given.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Core
{

// Detached until SetSource gives it a source; from then on every notification of the source
// makes the wrapper notify its own listeners, on the source's notifying thread. The source is not
// owned and must outlive the wrapper or be replaced first.
class CEventProviderWrapper : public CEventProvider
{
public:
    CEventProviderWrapper();
    // Unregisters from the current source, if any.
    ~CEventProviderWrapper() override;

    // Unregisters from the current source and registers on the new one (null detaches). Passing
    // the current source again registers the wrapper anew, at the end of the source's list.
    void SetSource(IEventProvider* newSource);

private:
    IEventProvider* source;
    TCommand<CEventProviderWrapper> relay;
};

} // namespace Mirren::Core
