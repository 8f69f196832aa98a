// The run-time type record of the skin model's interface: its printed name and its id.
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Runtime/TypeInfo.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine
{
namespace
{

TEST(SkinModelTypeInfoTest, RecordPrintsTheShortNameAndAnswersTheInterfaceId)
{
    const Runtime::IRTTypeInfo& record = Runtime::TTypeInfo<ISkinModel>::Get();
    EXPECT_STREQ(record.GetName(), "ISkinModel");
    EXPECT_STREQ(record.GetId(), "{B016A005-F4AF-4481-90F5-E26269045BAE}");
    EXPECT_EQ(&Runtime::TTypeInfo<ISkinModel>::Get(), &record);
}

} // namespace
} // namespace Mirren::AppEngine
