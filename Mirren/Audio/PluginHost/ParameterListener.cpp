#include "Mirren/Audio/PluginHost/ParameterListener.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/ThreadInvoker.h"

#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// The marks of the pending word: the events to deliver, the last gesture edge, the queued
// delivery.
constexpr std::uint32_t kBeginMark = 1U;
constexpr std::uint32_t kValueMark = 2U;
constexpr std::uint32_t kEndMark = 4U;
constexpr std::uint32_t kLastEdgeIsBegin = 8U;
constexpr std::uint32_t kDeliveryQueued = 16U;
constexpr std::uint32_t kEventMarks = kBeginMark | kValueMark | kEndMark;

// Marks are taken on the raising thread, the audio thread included.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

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
                                       HostedParameter* parameter, CListenMode mode)
    : CParameterListener(invoker, parameter, CListenLater(), mode)
{
    Listen();
}

CParameterListener::CParameterListener(System::IThreadInvoker* invoker,
                                       HostedParameter* parameter, CListenLater, CListenMode mode)
    : invoker(invoker), parameter(parameter), active(mode.isActive), polled(mode.isPolled),
      beginCaptureListener(this, &CParameterListener::OnBeginCapture),
      valueChangedListener(this, &CParameterListener::OnValueChanged),
      endCaptureListener(this, &CParameterListener::OnEndCapture),
      beginCaptureWork(this, &CParameterListener::BeginCaptureOnInvoker),
      valueChangedWork(this, &CParameterListener::ValueChangedOnInvoker),
      endCaptureWork(this, &CParameterListener::EndCaptureOnInvoker),
      deliveryWork(this, &CParameterListener::RunDelivery)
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
    MarkOrRun(kBeginMark, beginCaptureWork);
}

void CParameterListener::OnValueChanged()
{
    MarkOrRun(kValueMark, valueChangedWork);
}

void CParameterListener::OnEndCapture()
{
    MarkOrRun(kEndMark, endCaptureWork);
}

void CParameterListener::MarkOrRun(std::uint32_t marks, Core::ICommand& work)
{
    if (!active.load())
        return;
    if (invoker == nullptr)
    {
        work.Execute();
        return;
    }
    // Off the invoker's thread a polled listener only marks: its owner's tick delivers.
    const bool posts = !polled.load() || invoker->IsInvokerThread();
    std::uint32_t previous = pending.load();
    std::uint32_t next = 0;
    do
    {
        next = previous | marks | (posts ? kDeliveryQueued : 0U);
        if (marks == kBeginMark)
            next |= kLastEdgeIsBegin;
        else if (marks == kEndMark)
            next &= ~kLastEdgeIsBegin;
    } while (!pending.compare_exchange_weak(previous, next));
    if (!posts || (previous & kDeliveryQueued) != 0)
        return;
    // A refused post leaves the marks to the next delivery: the work never runs on the raising
    // thread.
    if (!invoker->Post(&deliveryWork, false))
        pending.fetch_and(~kDeliveryQueued);
}

void CParameterListener::RunDelivery()
{
    // Cleared first: an event raised while the work runs queues a delivery again.
    pending.fetch_and(~kDeliveryQueued);
    DeliverPending();
}

void CParameterListener::DeliverPending()
{
    const std::uint32_t marks = pending.fetch_and(~(kEventMarks | kLastEdgeIsBegin)) &
                                (kEventMarks | kLastEdgeIsBegin);
    const bool begins = (marks & kBeginMark) != 0;
    const bool ends = (marks & kEndMark) != 0;
    const bool lastIsBegin = (marks & kLastEdgeIsBegin) != 0;
    // An end closes the gesture delivered open before, or the one open before a new begin.
    const bool endsFirst = ends && (gestureOpen || (begins && lastIsBegin));
    if (endsFirst)
        EndCaptureOnInvoker();
    if (begins)
        BeginCaptureOnInvoker();
    if ((marks & kValueMark) != 0)
        ValueChangedOnInvoker();
    // A gesture that began and ended since the last delivery ends after its value.
    if (ends && (!endsFirst || (begins && !lastIsBegin)))
        EndCaptureOnInvoker();
    if (begins)
        gestureOpen = lastIsBegin;
    else if (ends)
        gestureOpen = false;
}

} // namespace Mirren::Audio::PluginHost
