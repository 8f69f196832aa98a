// A read-only view of borrowed objects listed by pointer.
#include "Mirren/CoreUtilities/PointersValueVector.h"

#include <gtest/gtest.h>


namespace Mirren::CoreUtilities
{
namespace
{

class IFunction
{
public:
    [[nodiscard]] virtual int Evaluate(int argument) const = 0;
    virtual ~IFunction() {}
};

// Counts its deletions, so that the tests see that the vector leaves its objects alone.
class CScale final : public IFunction
{
public:
    // Static, so the count outlives the objects it counts. The tests share it, so one that checks
    // it must reset it first.
    static inline int deletions = 0;

    explicit CScale(int factor) : factor(factor) {}
    ~CScale() override { ++deletions; }

    [[nodiscard]] int Evaluate(int argument) const override { return argument * factor; }

private:
    int factor;
};

using CFunctions = TPointersValueVector<CScale, const IFunction&>;

TEST(PointersValueVectorTest, GetAtHandsOutTheDesignatedObjects)
{
    CScale doubling(2);
    CScale tripling(3);
    CFunctions functions(2);
    // Stored in the opposite order to the declarations, so the results must follow the pointer
    // list.
    functions.GetPointers()[0] = &tripling;
    functions.GetPointers()[1] = &doubling;

    const Containers::IConstValueVector<const IFunction&>& vector = functions;
    ASSERT_EQ(vector.GetCount(), 2);
    // Compares addresses: GetAt must return the listed object itself, not a copy.
    EXPECT_EQ(&vector.GetAt(0), &tripling);
    EXPECT_EQ(&vector.GetAt(1), &doubling);
    EXPECT_EQ(vector.GetAt(1).Evaluate(5), 10);
}

TEST(PointersValueVectorTest, DestructionLeavesTheObjectsAlone)
{
    // Scales destroyed in another test may already have raised the count.
    CScale::deletions = 0;
    // Declared outside the inner scope, so a deletion counted there could only come from the
    // vector.
    CScale kept(4);
    {
        CFunctions functions(1);
        functions.GetPointers()[0] = &kept;
    }
    EXPECT_EQ(CScale::deletions, 0);
    EXPECT_EQ(kept.Evaluate(2), 8);
}

} // namespace
} // namespace Mirren::CoreUtilities
