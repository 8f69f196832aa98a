// How the user interface gets a custom property that only the plug-in knows how to build (the
// core's running state as "dsp.state", for example).
#pragma once

namespace Mirren::DataModel::Objects
{
class CCaptureCustomProperty;
}

namespace Mirren::Audio::Plugin
{

class ICustomPropertyFactory
{
public:
    // A new property owned by the caller; it may borrow the plug-in's objects, so it must go
    // before the plug-in does.
    [[nodiscard]] virtual DataModel::Objects::CCaptureCustomProperty* CreatePropertyValue() = 0;
    virtual ~ICustomPropertyFactory() {}
};

} // namespace Mirren::Audio::Plugin
