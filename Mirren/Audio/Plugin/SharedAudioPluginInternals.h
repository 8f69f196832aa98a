// The plug-in internals of a built-in component offered as a plug-in of its own: its instances
// share the configuration of their product and component names.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginConfigHolder.h"

namespace Mirren::Audio::Plugin
{

// The holder comes first, so the configuration exists before the internals read it and is
// released after they are gone.
class CSharedAudioPluginInternals : public CSharedAudioPluginConfigHolder,
                                    public CAudioPluginInternalsBase
{
public:
    // holderFlags: the kSharedConfig flags, read only by the first instance of the component.
    // The built-in package passes the format name "Builtin".
    CSharedAudioPluginInternals(const CAudioPluginInternalsParams& params, const char* formatName,
                                int holderFlags);
    ~CSharedAudioPluginInternals() override;
};

} // namespace Mirren::Audio::Plugin
