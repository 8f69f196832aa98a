// The two registrations that feed the merged event.
#include "Mirren/CoreUtilities/EventProviderMux.h"

namespace Mirren::CoreUtilities
{

CEventProviderMux::CEventProviderMux(Core::IEventProvider* source1, Core::IEventProvider* source2)
    : relay(this, &Core::INotify::Notify), source1Registration(source1, &relay),
      source2Registration(source2, &relay)
{
}

CEventProviderMux::~CEventProviderMux() = default;

} // namespace Mirren::CoreUtilities
