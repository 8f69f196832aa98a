// The exit step of an audio plug-in factory registration: removal, and deletion when asked for.
#include "Mirren/Runtime/PluginFactoryRegistration.h"

#include "Mirren/Runtime/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Runtime::GetObjectFactory;
using Mirren::Runtime::IObjectFactory;
using Mirren::Runtime::kAudioPluginFactoryInterfaceId;
using Mirren::Runtime::RegisterObjectFactory;
using Mirren::Runtime::UnregisterObjectFactory;
using Mirren::Runtime::UnregisterPluginFactory;

// Registers counting factories by class id and interface id, runs the exit step on the class, then
// checks what the lookup still finds and how many deletions were counted. The tests share one
// registry behind free functions, so each must leave it without its own entry. In the first test
// the exit step removes the entry; the second unregisters it by hand.
constexpr char kPluginClassId[] = "{5F0D8C0A-39B1-4C5E-8E26-8D4C3B9A1F70}";
constexpr char kPluginFactoryRegistrationOtherInterfaceId[] =
    "{5F0D8C0A-39B1-4C5E-8E26-8D4C3B9A1F71}";

// A factory that counts its deletions in a counter outside itself.
class CCountedFactory final : public virtual IObjectFactory
{
public:
    explicit CCountedFactory(int& deletions) : deletions(deletions) {}
    ~CCountedFactory() override { ++deletions; }

    [[nodiscard]] void* CreateObject(const char*, const char*) const override { return nullptr; }

private:
    int& deletions;
};

TEST(PluginFactoryRegistrationTest, ExitStepRemovesTheFactoryAndDeletesItWhenAsked)
{
    const struct
    {
        const char* name;
        bool destroy;
        int deletions;
    } kCases[] = {
        {"destroy", true, 1},
        {"keep", false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        // Owns the factory whenever the exit step does not delete it, including when the
        // registration assertion ends the test early.
        auto factory = std::make_unique<CCountedFactory>(deletions);
        ASSERT_TRUE(
            RegisterObjectFactory(kPluginClassId, kAudioPluginFactoryInterfaceId, factory.get()));

        UnregisterPluginFactory(kPluginClassId, c.destroy);
        EXPECT_EQ(GetObjectFactory(kPluginClassId, kAudioPluginFactoryInterfaceId), nullptr);
        EXPECT_EQ(deletions, c.deletions);
        // With destroy set, the factory is already gone, so the pointer is dropped to avoid a
        // second deletion. In the "keep" case the factory is deleted at the end of the pass, after
        // the count of 0 was checked.
        if (c.destroy)
            static_cast<void>(factory.release());
    }
}

TEST(PluginFactoryRegistrationTest, ExitStepLeavesOtherInterfacesAndUnknownClassesAlone)
{
    int deletions = 0;
    CCountedFactory factory(deletions);
    ASSERT_TRUE(RegisterObjectFactory(kPluginClassId, kPluginFactoryRegistrationOtherInterfaceId,
                                      &factory));

    // The class has no plug-in factory: nothing is removed or deleted.
    UnregisterPluginFactory(kPluginClassId, true);
    EXPECT_EQ(GetObjectFactory(kPluginClassId, kPluginFactoryRegistrationOtherInterfaceId),
              &factory);
    EXPECT_EQ(deletions, 0);

    // The registry still answers this factory's address, so the entry must go before the local
    // object does.
    UnregisterObjectFactory(kPluginClassId, kPluginFactoryRegistrationOtherInterfaceId);
}

} // namespace
