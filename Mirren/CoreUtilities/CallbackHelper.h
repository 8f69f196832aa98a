// Keeps a listener attached to an event provider for exactly the lifetime of one object, so that
// an owner cannot forget to detach the listener it attached.
#pragma once

namespace Mirren::Core
{
class ICommand;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::CoreUtilities
{

// Attaches the listener to the provider at construction and detaches it (without destroying it)
// at destruction. Owns neither: both must outlive the helper. A null provider or listener makes
// the helper do nothing. Not copyable, since a copy would detach the listener a second time.
class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener);
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;
    virtual ~CCallbackHelper();

private:
    Core::IEventProvider* provider;
    Core::ICommand* listener;
};

} // namespace Mirren::CoreUtilities
