// Thread proxies of the small faces of named objects (a description, a value-changed event, value
// serialization) that the named-objects proxy factory hands out; used by that factory only.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/EventProviderMTProxy.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Serialization/ValueSerialize.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <memory>

namespace Mirren::System
{
class IThreadInvoker;
class CCancellableThreadInvoker;
} // namespace Mirren::System

namespace Mirren::DataModel::Detail
{

// A description of another thread's object, mirrored on the proxy's thread. The source's
// listener only raises flags and posts a notification to the proxy's thread; the name and the
// comment are copied, on the source's thread while the reader waits, the first time they are
// read after a change, so a read always sees the latest description even before the posted
// notification has run. The metadata is the source's own object, shared and not copied.
//
// Without a proxyInvoker (pull mode) the changed event fires at once, on the thread that changed
// the source. A change fires the proxy's changed event once per run of the proxy's thread,
// however many changes the source made meanwhile, and whether or not a read came first.
//
// Threads: reads and destruction on the proxy's thread. Construction and destruction connect and
// disconnect through waiting calls into the source's thread; posted notifications still queued
// when the proxy goes never run. The source and both invokers are borrowed and must outlive the
// proxy; sourceInvoker must not be null.
class CConstObjectInfoProxy final : public virtual IConstObjectInfo
{
public:
    CConstObjectInfoProxy(const IConstObjectInfo* source, System::IThreadInvoker* proxyInvoker,
                          System::IThreadInvoker* sourceInvoker);
    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;
    ~CConstObjectInfoProxy() override;

    [[nodiscard]] const char* GetName() const override;
    [[nodiscard]] const char* GetComment() const override;
    // The source's metadata as last copied, without copying first.
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override
    {
        return mirror.GetMetadata();
    }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() const override { return changedEvent; }

private:
    // Source thread.
    void Connect();
    void Disconnect();
    void CopyInfo();
    void OnSourceChanged();
    // Proxy thread.
    void NotifyIfPending();
    // Copies the description when the source changed it since the last copy.
    void FlushInfo() const;
    void RunOnSourceThreadOrHere(void (CConstObjectInfoProxy::*member)());

    const IConstObjectInfo* const source;
    System::IThreadInvoker* const sourceInvoker;
    // Written on the source's thread only while the proxy's thread waits for it.
    CObjectInfo mirror;
    System::IThreadInvoker* const proxyInvoker;
    // Listeners register through a constant description.
    mutable System::CMTEventProvider changedEvent;
    Core::TCommand<CConstObjectInfoProxy> infoListener;
    // Set by the source's listener: the mirror is out of date.
    std::atomic<bool> infoPending{true};
    // Set by the source's listener, cleared by the notification that announces the change.
    std::atomic<bool> notifyPending{false};
    Core::TCommand<CConstObjectInfoProxy> notifyCommand;
    Core::TCommand<CConstObjectInfoProxy> copyInfoCommand;
    // Declared last so that it goes first: its destruction drops the notifications still queued
    // and waits for one that runs at that moment. Null in pull mode.
    std::unique_ptr<System::CCancellableThreadInvoker> poster;
};

// The value-changed event of another thread's object, repeated on the proxy's thread. The
// source's event is taken and listened to on the source's thread.
class CValueChangedEventProviderMTProxy final : public virtual Core::IValueChangedEventProvider
{
public:
    // source and sourceInvoker must not be null; proxyInvoker may be (see CEventProviderMTProxy).
    CValueChangedEventProviderMTProxy(Core::IValueChangedEventProvider* source,
                                      System::IThreadInvoker* proxyInvoker,
                                      System::IThreadInvoker* sourceInvoker);

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return event; }

private:
    CEventProviderMTProxy event;
};

// Writes the source's value into the caller's holder on the source's thread while the caller
// waits. False when the source's thread does not run the call.
class CValueSerializeProxy : public virtual Serialization::IValueSerialize
{
public:
    // source and sourceInvoker are borrowed, must not be null and must outlive the proxy.
    CValueSerializeProxy(const Serialization::IValueSerialize* source,
                         System::IThreadInvoker* sourceInvoker) noexcept
        : source(source), sourceInvoker(sourceInvoker)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override;

private:
    const Serialization::IValueSerialize* const source;
    System::IThreadInvoker* const sourceInvoker;
};

// Reads the caller's holder into the source on the source's thread while the caller waits.
// False when the source's thread does not run the call.
class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize
{
public:
    CValueDeSerializeProxy(Serialization::IValueDeSerialize* source,
                           System::IThreadInvoker* sourceInvoker) noexcept
        : source(source), sourceInvoker(sourceInvoker)
    {
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override;

private:
    Serialization::IValueDeSerialize* const source;
    System::IThreadInvoker* const sourceInvoker;
};

// Both directions over one source.
class CValueSerializableProxy final : public virtual Serialization::IValueSerializable,
                                      public CValueDeSerializeProxy,
                                      public CValueSerializeProxy
{
public:
    CValueSerializableProxy(Serialization::IValueSerializable* source,
                            System::IThreadInvoker* sourceInvoker) noexcept
        : CValueDeSerializeProxy(source, sourceInvoker), CValueSerializeProxy(source, sourceInvoker)
    {
    }
};

} // namespace Mirren::DataModel::Detail
