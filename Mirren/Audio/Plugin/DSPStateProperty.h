// The custom property "dsp.state": the core filter's running state for the user interface.
// Reading it copies the current state into its value; setting it loads the value into the core.
#pragma once

#include "Mirren/DataModel/CaptureCustomProperty.h"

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

// Works on the core's state object (GetInternalState), never on the running filter: the audio
// thread copies into that object after each block and applies a restored one at the next, and
// only tries the DSP-state lock, which both operations here hold. Used on the user-interface or
// model thread.
class CDSPStateProperty final : public DataModel::Objects::CCaptureCustomProperty
{
public:
    // core and dspStateLock are borrowed and must outlive the property; either may be null
    // (a core without state object: the property only keeps what it is given). Starts with an
    // empty DSP state value.
    CDSPStateProperty(DSP::IFilter* core, Core::ILock* dspStateLock);

    // The held value, refreshed from the core's state object first.
    [[nodiscard]] const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
    // Loads the value into the core's state object when it is a DSP state value (any other
    // value leaves the state as it is), then stores it as every custom property does.
    void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    DSP::IFilter* const core;
    Core::ILock* const dspStateLock;
};

} // namespace Mirren::Audio::Plugin
