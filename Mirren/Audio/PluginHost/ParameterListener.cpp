#include "Mirren/Audio/PluginHost/ParameterListener.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/ThreadInvoker.h"

#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// Owns a listener until it runs, or until an invoker discarding its queue deletes it.
class CListenerDeletion final : public Core::ICommand
{
public:
    explicit CListenerDeletion(std::unique_ptr<CParameterListener> listener)
        : listener(std::move(listener))
    {
    }
    void Execute() override { listener.reset(); }

private:
    std::unique_ptr<CParameterListener> listener;
};

} // namespace

CParameterListener::CParameterListener(System::IThreadInvoker* invoker,
                                       HostedParameter* parameter)
    : CParameterListener(invoker, parameter, CListenLater())
{
    Listen();
}

CParameterListener::CParameterListener(System::IThreadInvoker* invoker,
                                       HostedParameter* parameter, CListenLater)
    : invoker(invoker), parameter(parameter),
      beginCaptureListener(this, &CParameterListener::OnBeginCapture),
      valueChangedListener(this, &CParameterListener::OnValueChanged),
      endCaptureListener(this, &CParameterListener::OnEndCapture),
      beginCaptureWork(this, &CParameterListener::BeginCaptureOnInvoker),
      valueChangedWork(this, &CParameterListener::ValueChangedOnInvoker),
      endCaptureWork(this, &CParameterListener::EndCaptureOnInvoker)
{
}

void CParameterListener::Listen()
{
    if (parameter == nullptr || isListening)
        return;
    isListening = true;
    parameter->GetBeginCaptureEvent().AddListener(beginCaptureListener);
    parameter->GetValueChangedEvent().AddListener(valueChangedListener);
    parameter->GetEndCaptureEvent().AddListener(endCaptureListener);
}

void CParameterListener::Detach()
{
    if (parameter == nullptr)
        return;
    parameter->GetBeginCaptureEvent().RemoveListener(beginCaptureListener);
    parameter->GetValueChangedEvent().RemoveListener(valueChangedListener);
    parameter->GetEndCaptureEvent().RemoveListener(endCaptureListener);
    parameter = nullptr;
}

CParameterListener::~CParameterListener()
{
    // A listener deleted without Detach must not stay registered with the parameter.
    CParameterListener::Detach();
}

void CParameterListener::ReleaseOnInvoker(std::unique_ptr<CParameterListener> listener)
{
    if (listener == nullptr)
        return;
    System::IThreadInvoker* const target = listener->invoker;
    if (target == nullptr)
        return;
    auto* const deletion = new CListenerDeletion(std::move(listener));
    if (!target->Post(deletion, true))
        delete deletion;
}

void CParameterListener::OnBeginCapture()
{
    PostOrRun(beginCaptureWork);
}

void CParameterListener::OnValueChanged()
{
    PostOrRun(valueChangedWork);
}

void CParameterListener::OnEndCapture()
{
    PostOrRun(endCaptureWork);
}

void CParameterListener::PostOrRun(Core::ICommand& work)
{
    if (!active.load())
        return;
    if (invoker == nullptr)
    {
        work.Execute();
        return;
    }
    // A refused post is dropped: the work never runs on the raising thread.
    static_cast<void>(invoker->Post(&work, false));
}

} // namespace Mirren::Audio::PluginHost
