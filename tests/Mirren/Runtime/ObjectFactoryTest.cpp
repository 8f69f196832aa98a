// The generic factory of one class: which pairs it answers, what it creates, and what its
// DestroyObject deletes.
#include "Mirren/Runtime/ObjectFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{

using Mirren::Runtime::kCharTypeId;
using Mirren::Runtime::kDoubleTypeId;
using Mirren::Runtime::kFloatTypeId;
using Mirren::Runtime::TObjectFactory;

// Counts destructor runs over all tests in this executable, so a test compares it with a value
// read beforehand instead of with a fixed number.
std::atomic<int> gadgetDeletions{0};

// The virtual destructor is what lets a gadget be deleted through a pointer to this interface.
class IGadget
{
public:
    // Mixed case on purpose of the comparison: ids are matched as text, so the same digits in
    // upper case are another id.
    static constexpr const char* kInterfaceId = "{B3B2FEC3-680D-4b20-BC30-C9C4FB74BF86}";

    [[nodiscard]] virtual int GetSerial() const = 0;
    virtual ~IGadget() {}
};

class INamed
{
public:
    static constexpr const char* kInterfaceId = "{0FC75C66-2000-4ca8-8C3A-15D04C4B895E}";

    [[nodiscard]] virtual const char* GetName() const = 0;
    virtual ~INamed() {}
};

constexpr int kGadgetSerial = 42;

// Two interfaces, both virtual bases, so that each interface pointer differs from the object's
// address: a factory that hands out the object's address instead of the interface breaks calls.
class CGadget final : public virtual INamed, public virtual IGadget
{
public:
    static constexpr const char* kClassId = "{707B5F2E-D36E-48ed-B703-3DFAB48CC2DF}";

    // Also runs when the gadget is deleted through either of its interfaces, since both declare a
    // virtual destructor.
    ~CGadget() override { gadgetDeletions.fetch_add(1); }

    [[nodiscard]] int GetSerial() const override { return kGadgetSerial; }
    [[nodiscard]] const char* GetName() const override { return "gadget"; }
};

TEST(ObjectFactoryTest, AnswersOnlyItsOwnPairByteForByte)
{
    const struct
    {
        // The first row is the only accepted pair. Each other row changes or swaps an id, or
        // passes null or empty text, and must create nothing.
        const char* name;
        const char* classId;
        const char* interfaceId;
        bool isCreated;
    } kCases[] = {
        {"own pair", CGadget::kClassId, IGadget::kInterfaceId, true},
        {"same class, other interface", CGadget::kClassId, INamed::kInterfaceId, false},
        {"other class", INamed::kInterfaceId, IGadget::kInterfaceId, false},
        {"class id in upper case", "{707B5F2E-D36E-48ED-B703-3DFAB48CC2DF}", IGadget::kInterfaceId,
         false},
        {"interface id in upper case", CGadget::kClassId, "{B3B2FEC3-680D-4B20-BC30-C9C4FB74BF86}",
         false},
        {"ids swapped", IGadget::kInterfaceId, CGadget::kClassId, false},
        {"null class id", nullptr, IGadget::kInterfaceId, false},
        {"null interface id", CGadget::kClassId, nullptr, false},
        {"empty ids", "", "", false},
    };
    const TObjectFactory<CGadget, IGadget> factory;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The factory returns a void pointer to the interface, so it may only be cast back to the
        // interface that was asked for. The unique_ptr then deletes what was created.
        const std::unique_ptr<IGadget> gadget(
            static_cast<IGadget*>(factory.CreateObject(c.classId, c.interfaceId)));
        EXPECT_EQ(gadget != nullptr, c.isCreated);
    }
}

TEST(ObjectFactoryTest, HandsOutTheObjectAsTheRequestedInterface)
{
    const TObjectFactory<CGadget, IGadget> gadgetFactory;
    const std::unique_ptr<IGadget> gadget(static_cast<IGadget*>(
        gadgetFactory.CreateObject(CGadget::kClassId, IGadget::kInterfaceId)));
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->GetSerial(), kGadgetSerial);

    // The same class under its other interface needs a factory of its own. Calls through both
    // pointers must arrive at the right methods, which a wrongly adjusted pointer would not
    // manage.
    const TObjectFactory<CGadget, INamed> namedFactory;
    const std::unique_ptr<INamed> named(static_cast<INamed*>(
        namedFactory.CreateObject(CGadget::kClassId, INamed::kInterfaceId)));
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "gadget");
}

TEST(ObjectFactoryTest, DestroyObjectDeletesThroughTheInterfaceOnlyForItsOwnInterfaceId)
{
    const TObjectFactory<CGadget, IGadget> factory;
    // Kept as a raw pointer, because DestroyObject is to delete it further down.
    auto* const gadget =
        static_cast<IGadget*>(factory.CreateObject(CGadget::kClassId, IGadget::kInterfaceId));
    ASSERT_NE(gadget, nullptr);
    const int deletionsBefore = gadgetDeletions.load();

    EXPECT_FALSE(factory.DestroyObject(INamed::kInterfaceId, gadget));
    // The class id is refused too: an object is released by the id of the interface it was handed
    // out as.
    EXPECT_FALSE(factory.DestroyObject(CGadget::kClassId, gadget));
    // Both refusals left the gadget alive, so the pointer is still valid for the accepted call
    // below.
    EXPECT_EQ(gadgetDeletions.load(), deletionsBefore);

    EXPECT_TRUE(factory.DestroyObject(IGadget::kInterfaceId, gadget));
    EXPECT_EQ(gadgetDeletions.load(), deletionsBefore + 1);

    // Null with the right id counts as success and deletes nothing, so the counter stays where it
    // was.
    EXPECT_TRUE(factory.DestroyObject(IGadget::kInterfaceId, nullptr));
    EXPECT_EQ(gadgetDeletions.load(), deletionsBefore + 1);
}

// A plain value type is its own interface: one zero value, freed by DestroyObject with its id only.
// A DestroyObject that frees on a refusal shows as a double free under the address sanitizer.
template<typename T>
void CheckPlainValueFactory(const char* typeId, const char* otherTypeId)
{
    // The type stands for both class and interface, so a single id serves as the two halves of the
    // pair.
    const TObjectFactory<T, T> factory;
    EXPECT_EQ(factory.CreateObject(typeId, otherTypeId), nullptr);
    T* const value = static_cast<T*>(factory.CreateObject(typeId, typeId));
    ASSERT_NE(value, nullptr);
    // T() is value-initialised and therefore zero for these types.
    EXPECT_EQ(*value, T());

    EXPECT_FALSE(factory.DestroyObject(otherTypeId, value));
    // Reads the value once more after the refusal, which is only valid if the refused call did not
    // free it.
    EXPECT_EQ(*value, T());
    EXPECT_TRUE(factory.DestroyObject(typeId, value));
}

TEST(ObjectFactoryTest, PlainValueTypesAreCreatedAsZeroAndFreedByTheirOwnId)
{
    {
        // The helper is shared, so a failure inside it reports the same line for each type; the
        // trace tells which one it was. A failed ASSERT there leaves only the helper, and the
        // remaining types are still checked.
        SCOPED_TRACE("char");
        CheckPlainValueFactory<char>(kCharTypeId, kFloatTypeId);
    }
    {
        SCOPED_TRACE("float");
        CheckPlainValueFactory<float>(kFloatTypeId, kDoubleTypeId);
    }
    {
        SCOPED_TRACE("double");
        CheckPlainValueFactory<double>(kDoubleTypeId, kCharTypeId);
    }
}

} // namespace
