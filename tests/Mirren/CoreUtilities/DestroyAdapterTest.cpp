// The destroy adapter: an object of any type deleted, through its own virtual destructor, by an
// owner that only knows IDestroy.
#include "Mirren/CoreUtilities/DestroyAdapter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Core::IDestroy;
using Mirren::CoreUtilities::TDestroyAdapter;

class IShape
{
public:
    virtual ~IShape() {}
};

// Deleted through IShape, it must still count: the adapter deletes through the virtual destructor.
class CCountedShape final : public IShape
{
public:
    explicit CCountedShape(int& deletions) : deletions(deletions) {}
    ~CCountedShape() override { ++deletions; }

private:
    int& deletions;
};

TEST(DestroyAdapterTest, DestroyingTheAdapterDeletesTheObjectOnce)
{
    int deletions = 0;
    auto* const shape = new CCountedShape(deletions);
    auto adapter = std::make_unique<TDestroyAdapter<IShape>>(shape);
    EXPECT_EQ(adapter->GetObject(), shape);
    std::unique_ptr<IDestroy> owner(adapter.release());
    EXPECT_EQ(deletions, 0);

    owner.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(DestroyAdapterTest, NullObjectIsAllowed)
{
    auto adapter = std::make_unique<TDestroyAdapter<IShape>>(nullptr);
    EXPECT_EQ(adapter->GetObject(), nullptr);
    const std::unique_ptr<IDestroy> owner(adapter.release());
}

} // namespace
