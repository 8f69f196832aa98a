// The dirty flag, alone and shared with another interface that builds on IDirty.
#include "Mirren/Core/Dirty.h"

#include <gtest/gtest.h>

namespace
{

using Mirren::Core::CDirty;
using Mirren::Core::IDirty;

class IDocument : public virtual IDirty
{
public:
    [[nodiscard]] virtual int GetPageCount() const = 0;
    virtual ~IDocument() {}
};

// Reaches IDirty both through IDocument and through CDirty: one shared flag serves both.
class CDocument : public virtual IDocument, public CDirty
{
public:
    [[nodiscard]] int GetPageCount() const override { return 1; }
};

TEST(DirtyTest, StartsCleanAndFollowsSetAndClear)
{
    CDirty flag;
    EXPECT_FALSE(flag.IsDirty());
    flag.SetDirty();
    EXPECT_TRUE(flag.IsDirty());
    flag.SetDirty();
    EXPECT_TRUE(flag.IsDirty());
    flag.ClearDirty();
    EXPECT_FALSE(flag.IsDirty());
    EXPECT_TRUE(CDirty(true).IsDirty());
}

TEST(DirtyTest, AnObjectReachingIDirtyTwiceHasOneFlag)
{
    CDocument document;
    IDocument& asDocument = document;
    CDirty& asFlag = document;
    asDocument.SetDirty();
    EXPECT_TRUE(asFlag.IsDirty());
    asFlag.ClearDirty();
    EXPECT_FALSE(asDocument.IsDirty());
}

} // namespace
