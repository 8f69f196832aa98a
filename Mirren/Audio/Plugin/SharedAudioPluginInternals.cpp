// The component's internals over the configuration its holder acquired.
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"

#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"

namespace Mirren::Audio::Plugin
{

// Initialises the holder base from the package information and flags, then dereferences GetConfig
// for the internals base. That order must stay, and GetConfig must be non-null once the holder is
// constructed.
CSharedAudioPluginInternals::CSharedAudioPluginInternals(const CAudioPluginInternalsParams& params,
                                                         const char* formatName, int holderFlags)
    : CSharedAudioPluginConfigHolder(params.packageInfo, holderFlags),
      CAudioPluginInternalsBase(params, *GetConfig(), formatName)
{
}

CSharedAudioPluginInternals::~CSharedAudioPluginInternals() = default;

} // namespace Mirren::Audio::Plugin
