// What the skin model tests share: a journal that records calls in order, and links, proxies,
// owned objects, script engines and metadata that write into it or that the test drives.
#pragma once

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/DisconnectAndPause.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include "tests/Mirren/DataModel/MetadataTestDoubles.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::Testing
{

// Calls in the order they were made, as "<who> <what>".
using CJournal = std::vector<std::string>;

// A link that records its pauses, resumptions and disconnection.
class CJournalLink final : public DataModel::IDisconnectAndPause
{
public:
    // The journal is kept by reference, so it must outlive the link. The name is copied and its
    // buffer may go away after the call.
    CJournalLink(CJournal& journal, const char* name) : journal(journal), name(name) {}

    void Pause(bool isPaused) override
    {
        journal.push_back(name + (isPaused ? " pause" : " resume"));
    }
    void Disconnect() override { journal.push_back(name + " disconnect"); }

private:
    // Shared with the other recording objects of a test, so the order of entries shows the order
    // of calls between objects and not just within one.
    CJournal& journal;
    const std::string name;
};

// A thread or timer proxy that records its updates and switches before doing them.
template<class Proxy>
class TJournalProxy final : public Proxy
{
public:
    // The proxy base is built first from the forwarded arguments, before journal and name exist. A
    // virtual call made by its constructor does not reach the overrides below and leaves no entry.
    template<class... Args>
    TJournalProxy(CJournal& journal, const char* name, Args&&... args)
        : Proxy(std::forward<Args>(args)...), journal(journal), name(name)
    {
    }

    void Update() override
    {
        // Written before the base call, so entries that the update itself causes come after this
        // one.
        journal.push_back(name + " update");
        Proxy::Update();
    }
    void SetUpdateEnabled(bool isEnabled) override
    {
        journal.push_back(name + (isEnabled ? " updates on" : " updates off"));
        Proxy::SetUpdateEnabled(isEnabled);
    }

private:
    CJournal& journal;
    const std::string name;
};

using CJournalTimerProxy = TJournalProxy<DataModel::Objects::CCaptureParamTimerProxy>;
using CJournalThreadProxy = TJournalProxy<DataModel::TCaptureObjectMTProxy<
    DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>,
    DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>,
    DataModel::Objects::CParamInfo>>;

// Records its destruction.
class CJournalOwned final : public Core::IDestroy
{
public:
    CJournalOwned(CJournal& journal, const char* name) : journal(journal), name(name) {}
    // The entry is written while the object is being destroyed, so the journal has to be alive at
    // that moment: declare it before whatever owns this object.
    ~CJournalOwned() override { journal.push_back(name + " destroyed"); }

private:
    CJournal& journal;
    const std::string name;
};

// Journals its disconnection and its destruction, so a test can check which came first. Both build
// steps succeed without looking at their arguments and leave no entry.
class CFakeScriptEngine final : public IAppScriptEngine
{
public:
    explicit CFakeScriptEngine(CJournal& journal) : journal(journal) {}
    ~CFakeScriptEngine() override { journal.push_back("engine destroyed"); }

    void Disconnect() override { journal.push_back("engine disconnect"); }
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary&,
                         Core::IMessageLog*) override
    {
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        return true;
    }

private:
    CJournal& journal;
};

// Fails as many times as it is told to, then makes engines; records each request's settings.
class CFakeScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    explicit CFakeScriptEngineFactory(CJournal& journal) : journal(journal) {}

    IAppScriptEngine* CreateScriptEngine(bool isJitEnabled, bool isGarbageCollected) override
    {
        // Recorded before the failure check, so a request that gets null still shows up, for
        // example as "create jit on gc off".
        journal.push_back(std::string("create jit ") + (isJitEnabled ? "on" : "off") + " gc " +
                          (isGarbageCollected ? "on" : "off"));
        // With failuresLeft at 2, two requests return null and the third makes an engine.
        if (failuresLeft > 0)
        {
            --failuresLeft;
            return nullptr;
        }
        // The caller receives a raw pointer and has to destroy the engine, which then writes
        // "engine destroyed" into this same journal.
        return new CFakeScriptEngine(journal);
    }

    // Set by the test before the requests it wants refused. Each refusal lowers it by one, and at
    // 0 requests succeed.
    int failuresLeft = 0;

private:
    CJournal& journal;
};

// Metadata of named items: each stored with the state or not, with a change event the test
// fires, and items of its own. Clones share the items.
class CFakeMetadata final : public Runtime::IClonableNamedObjectsFactory
{
public:
    // Cannot be copied because of the unique_ptr, so an item lives in its map node and is reached
    // by reference.
    struct CItem
    {
        bool isPersistent = true;
        Core::CEventProvider changed;
        // Null means that the item has no description, and a request for one then gets nothing.
        std::unique_ptr<CFakeMetadata> children;
    };

    CFakeMetadata() : items(std::make_shared<std::map<std::string, CItem>>()) {}

    // Creates the item with its defaults on first use. Map nodes do not move, so the reference
    // stays good while further items are added.
    CItem& Item(const char* name) { return (*items)[name]; }

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void*) const override;
    // Refuses every object, so what CreateObject returned remains for its receiver to delete.
    [[nodiscard]] bool DestroyObject(void*, const char*) const override { return false; }
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override
    {
        // Asks the same question as CreateObject, so the two cannot disagree about what can be
        // made.
        return CreateObjectKind(name, interfaceId) != Kind::None;
    }
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    // The copy holds the same map: an item added or changed through either one is seen by both.
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        return new CFakeMetadata(items);
    }

private:
    enum class Kind
    {
        None,
        Serializable,
        ChangeEvent,
        Description
    };

    explicit CFakeMetadata(std::shared_ptr<std::map<std::string, CItem>> items)
        : items(std::move(items))
    {
    }

    [[nodiscard]] Kind CreateObjectKind(const char* name, const char* interfaceId) const;

    // The map lives until the last clone is gone. Constness stops at the pointer, which lets the
    // const CreateObject hand out an item's event for change.
    std::shared_ptr<std::map<std::string, CItem>> items;
};

namespace Details
{

// Reports success without writing or reading, so a persistent item adds no data of its own to the
// state.
class CNullValue final : public Serialization::IValueSerializable
{
public:
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder&) override { return true; }
};

// Refers to the event inside the item. Deleting the view leaves the event alone, but the item must
// outlive the view.
class CChangeEventView final : public Core::IValueChangedEventProvider
{
public:
    explicit CChangeEventView(Core::IEventProvider& event) : event(event) {}
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return event; }

private:
    Core::IEventProvider& event;
};

} // namespace Details

inline CFakeMetadata::Kind CFakeMetadata::CreateObjectKind(const char* name,
                                                          const char* interfaceId) const
{
    // Uses find because the [] operator would add an item for an unknown name.
    const auto found = items->find(name);
    if (found == items->end())
        return Kind::None;
    // As a std::string the id is compared by its characters and not by its address. It must not be
    // null.
    const std::string id(interfaceId);
    // An item that is not persistent goes on to the checks below, so it still has its change event
    // though it offers nothing to store.
    if (id == Serialization::IValueSerializable::kInterfaceId && found->second.isPersistent)
        return Kind::Serializable;
    if (id == Core::IValueChangedEventProvider::kInterfaceId)
        return Kind::ChangeEvent;
    if (id == DataModel::IConstObjectInfo::kInterfaceId && found->second.children != nullptr)
        return Kind::Description;
    return Kind::None;
}

inline void* CFakeMetadata::CreateObject(const char* name, const char* interfaceId, void*) const
{
    switch (CreateObjectKind(name, interfaceId))
    {
    case Kind::Serializable:
        // The result travels as void*, which forgets the type. It is converted to the requested
        // interface first, because the receiver can only cast back to that one.
        return static_cast<Serialization::IValueSerializable*>(new Details::CNullValue());
    case Kind::ChangeEvent:
        // The name was found by CreateObjectKind just before, so at() does not throw here.
        return static_cast<Core::IValueChangedEventProvider*>(
            new Details::CChangeEventView(items->at(name).changed));
    case Kind::Description:
    {
        auto* const description = new DataModel::CObjectInfo();
        // The item keeps ownership of its children. The description gets a plain pointer that is
        // good only while the item lives.
        description->SetMetadataPointer(items->at(name).children.get());
        return static_cast<DataModel::IConstObjectInfo*>(description);
    }
    case Kind::None:
        break;
    }
    return nullptr;
}

inline Containers::IConstValueIterator<const char*>* CFakeMetadata::CreateNamesIterator() const
{
    // The names are copied in the map's sorted order, so items added later do not appear in a walk
    // already begun.
    std::vector<std::string> names;
    for (const auto& [name, item] : *items)
        names.push_back(name);
    return new DataModel::Testing::CNamesWalk(std::move(names));
}

} // namespace Mirren::AppEngine::Testing
