// The two model connectors of a model factory's passes: the linking one finds objects in the
// model being built, the pre-parse one only records every id asked for as required. And the link
// command that binds a code action in the linking step.
#pragma once

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Core/Command.h"

namespace Mirren::AppEngine
{

class CSkinModelFactory;
class ICustomAction;

// Invoker and timer provider of the model the factory builds.
class CBaseAppModelConnect : public virtual IAppModelConnect
{
public:
    explicit CBaseAppModelConnect(CSkinModelFactory& factory) : factory(factory) {}

    [[nodiscard]] System::IThreadInvoker* GetThreadInvoker() override;
    [[nodiscard]] System::ITimerProvider* GetTimerProvider() override;

protected:
    [[nodiscard]] CSkinModelFactory& GetFactory() const noexcept { return factory; }

private:
    CSkinModelFactory& factory;
};

// Looks ids up in the dictionary of the model the factory registers into.
class CLinkAppModel : public CBaseAppModelConnect
{
public:
    using CBaseAppModelConnect::CBaseAppModelConnect;
    [[nodiscard]] Runtime::IDynamicObject* GetObject(const char* id) override;
};

// Adds each id asked for to the required ids of the model the factory registers into and
// answers null.
class CPreProAppModel : public CBaseAppModelConnect
{
public:
    using CBaseAppModelConnect::CBaseAppModelConnect;
    [[nodiscard]] Runtime::IDynamicObject* GetObject(const char* id) override;
};

// Run once by the linking step: binds the action (borrowed; its wrapper owns it) with the
// factory's log set for the call. The result is the action's Bind.
class CCustomActionConnect final : public Core::TIReturnCommand<bool>
{
public:
    CCustomActionConnect(CSkinModelFactory& factory, ICustomAction& action)
        : factory(factory), action(action)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory& factory;
    ICustomAction& action;
};

} // namespace Mirren::AppEngine
