// The metadata item proxy asks its metadata once per interface id, for its own item, and hands
// back every object it was given when it goes.
#include "Mirren/AppEngine/MetadataItemPersistentProxy.h"

#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

constexpr char kKnownId[] = "{11111111-0000-0000-0000-000000000001}";
constexpr char kOtherKnownId[] = "{11111111-0000-0000-0000-000000000002}";
// The metadata refuses this id, which lets the test see that a null answer is remembered as well.
constexpr char kUnknownId[] = "{11111111-0000-0000-0000-000000000003}";

// Makes an int for the two known ids and counts the requests by "item id", and the releases.
class CCountingMetadata final : public Runtime::INamedObjectsFactory
{
public:
    // Counts the request before it looks at the id, so a refused id shows up in requests too.
    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void*) const override
    {
        const std::string id(interfaceId);
        ++requests[std::string(name) + " " + id];
        if (id != kKnownId && id != kOtherKnownId)
            return nullptr;
        // Each call makes a separate int, so equal pointers prove that the proxy kept the first
        // one instead of asking again.
        return new int(static_cast<int>(requests.size()));
    }
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        released.emplace_back(interfaceId);
        delete static_cast<int*>(object);
        return true;
    }
    [[nodiscard]] bool CanCreate(const char*, const char*) const override { return true; }
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override
    {
        return nullptr;
    }

    // mutable because the factory's methods are const yet have to record.
    mutable std::map<std::string, int> requests;
    mutable std::vector<std::string> released;
};

TEST(MetadataItemPersistentProxyTest, AsksOncePerIdAndReleasesWhatItWasGiven)
{
    // Declared outside the inner block, because the proxy gives its objects back to the metadata
    // when it is destroyed at the end of that block.
    CCountingMetadata metadata;
    {
        CMetadataItemPersistentProxy proxy(metadata, "locked");
        // A const reference selects the const GetInterface, which has to share its memory of
        // answers with the other overload.
        const Runtime::IDynamicObject& constProxy = proxy;
        void* const known = proxy.GetInterface(kKnownId);
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(proxy.GetInterface(kKnownId), known);
        EXPECT_EQ(constProxy.GetInterface(kKnownId), known);
        EXPECT_EQ(proxy.GetInterface(kUnknownId), nullptr);
        EXPECT_EQ(constProxy.GetInterface(kUnknownId), nullptr);
        // The first request for this id comes through the const overload, so that path has to
        // create and keep an object too.
        EXPECT_NE(constProxy.GetInterface(kOtherKnownId), nullptr);
        EXPECT_EQ(proxy.GetInterface(nullptr), nullptr);
        EXPECT_EQ(proxy.GetInterface(""), nullptr);
        EXPECT_TRUE(metadata.released.empty());
    }
    const std::map<std::string, int> expected = {{std::string("locked ") + kKnownId, 1},
                                                 {std::string("locked ") + kOtherKnownId, 1},
                                                 {std::string("locked ") + kUnknownId, 1}};
    EXPECT_EQ(metadata.requests, expected) << "one request per id, none for null or empty ids";
    // Sorted because the order of release does not matter to the test.
    std::sort(metadata.released.begin(), metadata.released.end());
    EXPECT_EQ(metadata.released, (std::vector<std::string>{kKnownId, kOtherKnownId}))
        << "every object given back once, under its id";
}

} // namespace
} // namespace Mirren::AppEngine
