// The package's exit-time teardown, run for real in a child process that registers the package
// and exits: every factory registered is removed and deleted (a leak fails the child under the
// leak checker), and an entry whose key was taken before leaves the earlier factory alone.
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFactory.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Mirren::Testing
{
namespace
{

constexpr int kLastEntry = kEntriesCount - 1;
const Runtime::IObjectFactory* earlierFactory = nullptr;

[[nodiscard]] bool IsRegistered(int index)
{
    return Runtime::IsObjectRegistered(kEntryCases[index].classId,
                                       Runtime::kAudioPluginFactoryInterfaceId);
}

// Registered before the package, so that it runs after every teardown of the package.
void CheckEverythingRemoved()
{
    for (int index = 0; index < kEntriesCount; ++index)
        if (IsRegistered(index))
            _exit(10 + index);
}

void CheckOnlyTheEarlierFactoryLeft()
{
    for (int index = 0; index < kLastEntry; ++index)
        if (IsRegistered(index))
            _exit(10 + index);
    if (Runtime::GetObjectFactory(kEntryCases[kLastEntry].classId,
                                  Runtime::kAudioPluginFactoryInterfaceId) != earlierFactory)
        _exit(9);
}

TEST(BuiltInPackageExitTest, TeardownRemovesEveryFactory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&CheckEverythingRemoved);
            if (!RegisterPackage())
                _exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The child's road: a factory of its own under the last entry's key, then the package.
[[noreturn]] void RegisterAfterAnEarlierFactory()
{
    using EarlierFactory =
        Audio::Plugin::SharedAudioPluginFactory<Audio::DSP::Filters::CPhaseFlipFilter, int>;
    const SEntryCase& last = kEntryCases[kLastEntry];
    static EarlierFactory earlier(last.classId,
                                  Audio::Plugin::CPackageInfo(nullptr, "Earlier", "Flip"), 2, 0);
    earlierFactory = &earlier;
    if (!Runtime::RegisterObjectFactory(last.classId, Runtime::kAudioPluginFactoryInterfaceId,
                                        &earlier))
        _exit(2);
    std::atexit(&CheckOnlyTheEarlierFactoryLeft);
    // The other entries are registered all the same; the call reports the failure.
    if (RegisterPackage())
        _exit(3);
    for (int index = 0; index < kEntriesCount; ++index)
        if (!IsRegistered(index))
            _exit(4);
    const auto flip = CreatePlugin(last.classId);
    if (flip == nullptr ||
        std::string(flip->GetInternals().GetPackageInfo().GetProductName()) != "Earlier")
        _exit(5);
    std::exit(0);
}

TEST(BuiltInPackageExitTest, TakenKeyKeepsTheEarlierFactory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RegisterAfterAnEarlierFactory(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Mirren::Testing
