// The factory the user interface asks for "dsp.state" properties.
#include "Mirren/Audio/Plugin/DSPStatePropertyFactory.h"

#include "Mirren/Audio/Plugin/DSPStateProperty.h"

namespace Mirren::Audio::Plugin
{

DataModel::Objects::CCaptureCustomProperty* CDSPStatePropertyFactory::CreatePropertyValue()
{
    return new CDSPStateProperty(&core, &dspStateLock);
}

} // namespace Mirren::Audio::Plugin
