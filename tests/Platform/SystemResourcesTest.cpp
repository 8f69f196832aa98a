// What the system reports of itself and of module resources: version 10.0, no strings, no
// activation contexts (activating none never fails).
#include "Platform/LastError.h"
#include "Platform/Module.h"
#include "Platform/Resources.h"
#include "Platform/SystemVersion.h"

#include <gtest/gtest.h>

namespace Platform
{
namespace
{

TEST(SystemVersionTest, TheSystemReportsVersionTen)
{
    const std::uint32_t version = GetVersion();
    EXPECT_EQ(version & 0xFFu, 10u);
    EXPECT_EQ((version >> 8) & 0xFFu, 0u);
    COsVersionInfo info;
    ASSERT_TRUE(GetVersionEx(info));
    EXPECT_EQ(info.majorVersion, 10u);
    EXPECT_EQ(info.minorVersion, 0u);
    info.size = 4;
    EXPECT_FALSE(GetVersionEx(info));
}

TEST(ResourcesTest, StringLookupsFailWithAnEmptyText)
{
    char text[16] = "unchanged";
    SetLastError(ErrorCode::Success);
    EXPECT_EQ(LoadString(GetThisModule(), 9001, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetLastError(), ErrorCode::ResourceNameNotFound);
}

TEST(ResourcesTest, ActivationAroundDialogsUsesNoContextAndNeverFails)
{
    // The sequence callers run: no context is active, none can be made from the module's
    // manifest (an error they take as "no manifest"), and activation of none succeeds.
    ActivationContext current = kInvalidActivationContext;
    ASSERT_TRUE(GetCurrentActCtx(current));
    EXPECT_EQ(current, nullptr);
    CActivationContextRequest request;
    request.module = GetThisModule();
    request.resourceId = 3;
    EXPECT_EQ(CreateActCtx(request), kInvalidActivationContext);
    EXPECT_EQ(GetLastError(), ErrorCode::ResourceTypeNotFound);
    std::uintptr_t cookie = 99;
    EXPECT_TRUE(ActivateActCtx(nullptr, cookie));
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
}

} // namespace
} // namespace Platform
