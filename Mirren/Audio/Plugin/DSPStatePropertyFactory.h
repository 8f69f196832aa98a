// Makes "dsp.state" properties over one core filter, for the user interface of a plug-in whose
// core keeps a running state.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyFactory.h"

namespace Mirren::Core
{
class ILock;
}

namespace Mirren::Audio::DSP
{
class IFilter;
}

namespace Mirren::Audio::Plugin
{

class CDSPStatePropertyFactory final : public ICustomPropertyFactory
{
public:
    // core and dspStateLock are borrowed; every property made borrows them in turn, so the
    // properties go before the core does.
    CDSPStatePropertyFactory(DSP::IFilter& core, Core::ILock& dspStateLock) noexcept
        : core(core), dspStateLock(dspStateLock)
    {
    }

    // A new CDSPStateProperty over the core and the lock.
    [[nodiscard]] DataModel::Objects::CCaptureCustomProperty* CreatePropertyValue() override;

private:
    DSP::IFilter& core;
    Core::ILock& dspStateLock;
};

} // namespace Mirren::Audio::Plugin
