// The one call through which a format adapter hands the internals the objects that present the
// plug-in's parameters outside: the state then reads and writes them, and the adapter learns of
// saved-state changes and of outputs refreshed while no block runs.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

namespace Mirren::Audio::Plugin
{

void CAudioPluginInternalsBase::ConnectPluginObjects(InputParamValues* inputs,
                                                     const OutputParamValues* outputs,
                                                     Core::ICommand* itemChanged,
                                                     Core::ICommand* outputsUpdated)
{
    static_cast<void>(itemChanged);
    ConnectParamValues(inputs, outputs);
    SetIdleNotifier(outputsUpdated);
}

} // namespace Mirren::Audio::Plugin
