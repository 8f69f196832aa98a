// Applying a custom-property value that finishes loading after it was created (a hosted plug-in
// opening on a worker thread) to the property or value factory that it was meant for.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/DelayLoadedValue.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/System/MTEventProvider.h"
#include "Mirren/System/ThreadInvoker.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Mirren::DataModel::Objects
{

// Target is the writable face of the property (a capture object or a capture value factory of
// custom properties): anything with SetValue(const IDynamicPropertyValue&).
//
// Execute is handed every new value of the property. A value that is still loading (it answers
// IDelayLoadedValue) is watched until it finishes; the finished value is then copied and set on
// the target: at once when there is no invoker or the loading thread is the invoker's, else in a
// command posted to the invoker. Only the latest value is watched.
//
// Execute, Connect, Disconnect and the destructor run on the target's thread (the invoker's, when
// there is one). The posted command keeps the shared part of the handler alive, and does nothing
// once the handler is gone or disconnected. After a finished value was set on the target, the
// applied event is notified on the thread that set it.
//
// A default-constructed handler serves no target until Connect: values it watches meanwhile are
// dropped when they finish. That form is for owners that keep one handler per property in an
// array sized by the property count.
template<typename Target>
class CCustomPropertyDelayLoadHandler : public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    CCustomPropertyDelayLoadHandler() : applier(std::make_shared<CApplier>(nullptr, nullptr)) {}
    // target (not owned) must outlive the handler or its Disconnect; invoker (not owned) may be
    // null.
    CCustomPropertyDelayLoadHandler(Target* target, System::IThreadInvoker* invoker)
        : applier(std::make_shared<CApplier>(target, invoker))
    {
    }
    CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
    CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;

    ~CCustomPropertyDelayLoadHandler() override
    {
        connection.reset();
        applier->Detach();
    }

    // Drops the watch of the previous value, then watches value when it is still loading. A null
    // value only drops the previous watch.
    void Execute(IDynamicPropertyValue* value) override
    {
        connection.reset();
        if (value == nullptr)
            return;
        auto* const delayed =
            static_cast<IDelayLoadedValue*>(value->GetInterface(IDelayLoadedValue::kInterfaceId));
        if (delayed == nullptr)
            return;
        connection.reset(delayed->AddLoadListener(applier.get()));
    }

    // Drops the watch and any finished value not yet set, then serves target (borrowed, null:
    // none) through invoker (borrowed, may be null).
    void Connect(Target* target, System::IThreadInvoker* invoker)
    {
        connection.reset();
        applier->Attach(target, invoker);
    }
    // Drops the watch and any finished value not yet set, and forgets the target.
    void Disconnect()
    {
        connection.reset();
        applier->Detach();
    }

    // True while a value is watched.
    [[nodiscard]] bool IsWatching() const noexcept { return connection != nullptr; }
    // Notified after a finished value was set on the target.
    [[nodiscard]] Core::IEventProvider& GetAppliedEvent() noexcept { return applier->applied; }

private:
    // The part that loading threads and posted commands reach; shared so that a command posted
    // before the handler was destroyed still finds it.
    class CApplier : public virtual IDelayLoadedValue::IListener,
                     public std::enable_shared_from_this<CApplier>
    {
    public:
        CApplier(Target* target, System::IThreadInvoker* invoker) : target(target), invoker(invoker)
        {
        }

        System::CMTEventProvider applied;

        // Runs on the loading thread.
        void Execute(const IDynamicPropertyValue& loaded) override
        {
            System::IThreadInvoker* currentInvoker = nullptr;
            {
                const std::lock_guard<std::mutex> guard(mutex);
                if (target == nullptr)
                    return;
                pending.reset(loaded.Clone());
                currentInvoker = invoker;
            }
            if (currentInvoker == nullptr || currentInvoker->IsInvokerThread())
            {
                ApplyPending();
                return;
            }
            auto command = std::make_unique<CApplyCommand>(this->shared_from_this());
            // An invoker that accepts the command deletes it; a refused one stays ours.
            if (currentInvoker->Post(command.get(), true))
                static_cast<void>(command.release());
        }

        // Sets the pending value, if any, on the target. The lock is not held across SetValue:
        // the target's listeners may hand the handler a new value.
        void ApplyPending()
        {
            std::unique_ptr<IDynamicPropertyValue> value;
            Target* currentTarget = nullptr;
            {
                const std::lock_guard<std::mutex> guard(mutex);
                value = std::move(pending);
                currentTarget = target;
            }
            if (value == nullptr || currentTarget == nullptr)
                return;
            currentTarget->SetValue(*value);
            value.reset();
            applied.Notify();
        }

        void Attach(Target* newTarget, System::IThreadInvoker* newInvoker)
        {
            const std::lock_guard<std::mutex> guard(mutex);
            target = newTarget;
            invoker = newInvoker;
            pending.reset();
        }

        void Detach() { Attach(nullptr, nullptr); }

    private:
        std::mutex mutex;
        Target* target;
        System::IThreadInvoker* invoker;
        std::unique_ptr<IDynamicPropertyValue> pending;
    };

    class CApplyCommand : public virtual Core::ICommand
    {
    public:
        explicit CApplyCommand(std::shared_ptr<CApplier> applier) : applier(std::move(applier)) {}
        void Execute() override { applier->ApplyPending(); }

    private:
        const std::shared_ptr<CApplier> applier;
    };

    const std::shared_ptr<CApplier> applier;
    std::unique_ptr<IDelayLoadConnection> connection;
};

} // namespace Mirren::DataModel::Objects
