// Test doubles for the value serializers, the file loaders and savers and the dynamic-object
// builder: a custom-property value of two numbers registered by class id, metadata made of named
// creators, post-create callbacks that record their calls, a value that goes on loading, and the
// streams that values travel through.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DelayLoadedValue.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::Testing
{

// A property value of two Int32 entries "a" and "b". A missing entry keeps its number in an
// incremental stream and fails the read in a complete one. Counts the objects alive and the
// objects made by the object factory.
class CPairValue : public virtual Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{5E0B7A40-2C51-4F0E-9A37-6B1C2D3E4F50}";

    static inline int alive = 0;
    static inline int created = 0;

    CPairValue() : CPairValue(0, 0) { ++created; }
    CPairValue(int32_t a, int32_t b) : a(a), b(b) { ++alive; }
    CPairValue(const CPairValue& other) : CPairValue(other.a, other.b) {}
    CPairValue& operator=(const CPairValue&) = delete;
    ~CPairValue() override { --alive; }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return Core::StringEquals(id, kClassId) ? this : nullptr;
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return Core::StringEquals(id, kClassId) ? this : nullptr;
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("a", a) && stream.WriteInt32("b", b);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool hasA = stream.ReadInt32("a", a);
        const bool hasB = stream.ReadInt32("b", b);
        return (hasA && hasB) || stream.IsIncremental();
    }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return new CPairValue(*this); }
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const pair = dynamic_cast<const CPairValue*>(&other);
        return pair != nullptr && pair->a == a && pair->b == b;
    }

    int32_t a;
    int32_t b;
};

// The pair value of a property, {-1, -1} when it holds another class.
struct SPair
{
    int32_t a = -1;
    int32_t b = -1;
    bool operator==(const SPair&) const = default;
};

inline void PrintTo(const SPair& pair, std::ostream* out)
{
    *out << "{" << pair.a << ", " << pair.b << "}";
}

inline SPair GetPair(const Objects::IDynamicPropertyValue& value)
{
    const auto* const pair = dynamic_cast<const CPairValue*>(&value);
    return pair == nullptr ? SPair{} : SPair{pair->a, pair->b};
}

// Registers CPairValue under its class id for the life of the scope, and resets the counters.
class CPairValueRegistration
{
public:
    CPairValueRegistration()
    {
        CPairValue::created = 0;
        registered = Runtime::RegisterObjectFactory(
            CPairValue::kClassId, Objects::IDynamicPropertyValue::kInterfaceId, &factory);
        EXPECT_TRUE(registered);
    }
    CPairValueRegistration(const CPairValueRegistration&) = delete;
    CPairValueRegistration& operator=(const CPairValueRegistration&) = delete;
    ~CPairValueRegistration()
    {
        if (registered)
            Runtime::UnregisterObjectFactory(CPairValue::kClassId,
                                             Objects::IDynamicPropertyValue::kInterfaceId);
    }

private:
    Runtime::TObjectFactory<CPairValue, Objects::IDynamicPropertyValue> factory;
    bool registered = false;
};

// Metadata whose entries are creators by name; records every name asked for, with its id.
class CNamedCreators final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    using Creator = std::function<void*(const char* interfaceId)>;

    void Add(const std::string& name, Creator creator) { creators[name] = std::move(creator); }

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override
    {
        EXPECT_EQ(extra, nullptr);
        asked->push_back(name == nullptr ? "" : name);
        askedIds->push_back(interfaceId == nullptr ? "" : interfaceId);
        const auto found = creators.find(name == nullptr ? "" : name);
        return found == creators.end() ? nullptr : found->second(interfaceId);
    }
    // The creators hand out faces of their own choosing, which only their callers know.
    [[nodiscard]] bool DestroyObject(void*, const char*) const override { return false; }
    [[nodiscard]] bool CanCreate(const char* name, const char*) const override
    {
        return name != nullptr && creators.count(name) != 0;
    }
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }
    // Clones share the record of names asked, so that a description's own clone is observed.
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        return new CNamedCreators(*this);
    }

    [[nodiscard]] const std::vector<std::string>& GetAsked() const { return *asked; }
    [[nodiscard]] const std::vector<std::string>& GetAskedIds() const { return *askedIds; }

private:
    std::map<std::string, Creator> creators;
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> askedIds =
        std::make_shared<std::vector<std::string>>();
};

// What a post-create callback saw, shared with the test after the callback is gone.
struct SCallbackLog
{
    std::vector<std::string> calls;
    const Objects::IConstCustomPropertyInfo* info = nullptr;
    int destroyed = 0;
};

class CCallbackProbe final : public Objects::IPostCreateCallBack
{
public:
    explicit CCallbackProbe(std::shared_ptr<SCallbackLog> log) : log(std::move(log)) {}
    ~CCallbackProbe() override { ++log->destroyed; }

    void Connect(const Objects::IConstCustomPropertyInfo* info) override
    {
        log->info = info;
        log->calls.push_back("connect");
    }
    void Execute(Objects::IDynamicPropertyValue* value) override
    {
        log->calls.push_back(value == nullptr ? "execute null" : "execute");
    }

private:
    std::shared_ptr<SCallbackLog> log;
};

class CCallbackFactoryProbe final : public Objects::IPostCreateCallBackFactory
{
public:
    [[nodiscard]] Objects::IPostCreateCallBack* Create() override
    {
        ++createCount;
        return new CCallbackProbe(log);
    }

    int createCount = 0;
    std::shared_ptr<SCallbackLog> log = std::make_shared<SCallbackLog>();
};

// The loading side of values that finish loading later: one listener at a time, told by Finish.
struct SLoadingState
{
    Objects::IDelayLoadedValue::IListener* listener = nullptr;
    int registrations = 0;
    int liveRegistrations = 0;

    void Finish(const Objects::IDynamicPropertyValue& loaded)
    {
        if (listener != nullptr)
            listener->Execute(loaded);
    }
};

// A pair value that is still loading; its clones share the loading state.
class CLoadingPairValue final : public CPairValue, public virtual Objects::IDelayLoadedValue
{
public:
    CLoadingPairValue(int32_t a, int32_t b, std::shared_ptr<SLoadingState> state)
        : CPairValue(a, b), state(std::move(state))
    {
    }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        if (Core::StringEquals(id, IDelayLoadedValue::kInterfaceId))
            return static_cast<const IDelayLoadedValue*>(this);
        return CPairValue::GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (Core::StringEquals(id, IDelayLoadedValue::kInterfaceId))
            return static_cast<IDelayLoadedValue*>(this);
        return CPairValue::GetInterface(id);
    }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CLoadingPairValue(a, b, state);
    }

    [[nodiscard]] Objects::IDelayLoadConnection* AddLoadListener(IListener* listener) override
    {
        state->listener = listener;
        ++state->registrations;
        ++state->liveRegistrations;
        return new CConnection(state);
    }
    [[nodiscard]] bool IsLoading() const override { return true; }

private:
    class CConnection final : public Objects::IDelayLoadConnection
    {
    public:
        explicit CConnection(std::shared_ptr<SLoadingState> state) : state(std::move(state)) {}
        ~CConnection() override
        {
            --state->liveRegistrations;
            state->listener = nullptr;
        }

    private:
        std::shared_ptr<SLoadingState> state;
    };

    std::shared_ptr<SLoadingState> state;
};

// The entry name under which the tests store one value.
inline constexpr char kEntry[] = "value";

// How a written stream reaches its reader: the binary record image, or the XML text.
enum class Carrier
{
    BinaryRecord,
    Xml
};

inline const char* GetCarrierName(Carrier carrier)
{
    return carrier == Carrier::BinaryRecord ? "binary record" : "XML";
}

// Writes with write into a new stream of the carrier, then re-reads what the carrier transports
// into a new stream, which is returned.
inline std::unique_ptr<Serialization::IReadDataStream>
Transport(Carrier carrier, const std::function<void(Serialization::IWriteDataStream&)>& write)
{
    if (carrier == Carrier::BinaryRecord)
    {
        Serialization::CMemDataObject written;
        write(written);
        const Serialization::Testing::Bytes image = Serialization::Testing::GetImage(written);
        auto read = std::make_unique<Serialization::CMemDataObject>();
        uint64_t size = image.size();
        EXPECT_TRUE(read->ReadBinaryImage(image.data(), size));
        return read;
    }
    Serialization::CXmlDataObject written("state");
    write(written);
    char* text = nullptr;
    written.ToText(text);
    const std::unique_ptr<char[]> ownedText(text);
    auto read = std::make_unique<Serialization::CXmlDataObject>("state");
    EXPECT_TRUE(read->Parse(ownedText.get()));
    return read;
}

} // namespace Mirren::DataModel::Testing
