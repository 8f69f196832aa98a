// Registration while the executable loads: registrations that no code refers to, the flags that
// report each registration's result, and the removal at exit in the reverse order of registration.
#include "Mirren/Runtime/StaticFactory.h"

#include "RegistrationProbes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

using Mirren::Runtime::CreateObject;
using Mirren::Runtime::IsObjectRegistered;
using Mirren::Runtime::TStaticFactory;
using Mirren::Runtime::TStaticRegistration;
using Mirren::Runtime::Testing::IRegistrationProbe;

class IFlagProbe
{
public:
    static constexpr const char* kInterfaceId = "{13BA2C03-6DE4-4989-B915-A22ED6116D76}";

    [[nodiscard]] virtual int GetVariant() const = 0;
    virtual ~IFlagProbe() {}
};

template<int kVariant>
class TFlagProbe final : public virtual IFlagProbe
{
public:
    [[nodiscard]] int GetVariant() const override { return kVariant; }
};

class CUniqueProbe final : public virtual IFlagProbe
{
public:
    static constexpr const char* kClassId = "{DAAB1E2D-6027-4241-9E13-FEBC313C2EF1}";

    [[nodiscard]] int GetVariant() const override { return 0; }
};

// Two classes that claim the same class id: only one of their registrations can be inserted.
constexpr char kClaimedClassId[] = "{3660202A-4C99-4914-B64A-0BD06C70ACFA}";
constexpr int kFirstClaimant = 1;
constexpr int kSecondClaimant = 2;

} // namespace

// The ids of the template instances, which cannot carry them as members of their own.
template<int kVariant>
struct Mirren::Runtime::TTypeIds<TFlagProbe<kVariant>>
{
    [[nodiscard]] static constexpr const char* GetClassId() noexcept { return kClaimedClassId; }
};

MIRREN_REGISTER_CLASS(CUniqueProbe, IFlagProbe);
MIRREN_REGISTER_CLASS(TFlagProbe<kFirstClaimant>, IFlagProbe);
MIRREN_REGISTER_CLASS(TFlagProbe<kSecondClaimant>, IFlagProbe);

namespace
{

TEST(StaticFactoryTest, RegistrationsOfCodeThatNothingReferencesAreMadeAtLoad)
{
    const struct
    {
        const char* name;
        const char* classId;
        const char* origin;
    } kCases[] = {
        {"object file of the executable", Mirren::Runtime::Testing::kObjectFileProbeClassId,
         Mirren::Runtime::Testing::kObjectFileProbeOrigin},
        {"member of a static archive linked whole",
         Mirren::Runtime::Testing::kArchivedProbeClassId,
         Mirren::Runtime::Testing::kArchivedProbeOrigin},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsObjectRegistered(c.classId, IRegistrationProbe::kInterfaceId));
        const std::unique_ptr<IRegistrationProbe> probe(static_cast<IRegistrationProbe*>(
            CreateObject(c.classId, IRegistrationProbe::kInterfaceId)));
        ASSERT_NE(probe, nullptr);
        EXPECT_STREQ(probe->GetOrigin(), c.origin);
    }
}

TEST(StaticFactoryTest, FlagsHoldEachLoadTimeRegistrationsResult)
{
    EXPECT_TRUE((TStaticFactory<CUniqueProbe, IFlagProbe>::registered));
    EXPECT_TRUE(IsObjectRegistered(CUniqueProbe::kClassId, IFlagProbe::kInterfaceId));

    // The loader decides which claimant comes first; the first one wins and says so.
    const bool isFirstRegistered =
        TStaticFactory<TFlagProbe<kFirstClaimant>, IFlagProbe>::registered;
    const bool isSecondRegistered =
        TStaticFactory<TFlagProbe<kSecondClaimant>, IFlagProbe>::registered;
    EXPECT_NE(isFirstRegistered, isSecondRegistered);
    const std::unique_ptr<IFlagProbe> probe(
        static_cast<IFlagProbe*>(CreateObject(kClaimedClassId, IFlagProbe::kInterfaceId)));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetVariant(), isFirstRegistered ? kFirstClaimant : kSecondClaimant);
}

// Pairs registered by the exit test only, inside its child process.
class IExitProbe
{
public:
    static constexpr const char* kInterfaceId = "{DC2CE5EF-15DE-4A2A-B8D7-C5EE62036686}";
    virtual ~IExitProbe() {}
};

class CEarlierExitProbe final : public virtual IExitProbe
{
public:
    static constexpr const char* kClassId = "{D2E9AEE6-77C2-4052-9E6A-CEC71A6DEB0D}";
};

class CLaterExitProbe final : public virtual IExitProbe
{
public:
    static constexpr const char* kClassId = "{D2E9AEE6-77C2-4052-9E6A-CEC71A6DEB0E}";
};

constexpr int kRegistrationFailedExitCode = 3;

// The exit handlers of the child process report, on the error stream that the death test reads,
// which of the two pairs are still registered when they run.
void ReportRegistrations(const char* observer)
{
    std::fprintf(stderr, "%s=%d%d ", observer,
                 IsObjectRegistered(CEarlierExitProbe::kClassId, IExitProbe::kInterfaceId),
                 IsObjectRegistered(CLaterExitProbe::kClassId, IExitProbe::kInterfaceId));
}

void ObserveBeforeBoth() { ReportRegistrations("first"); }
void ObserveBetween() { ReportRegistrations("between"); }
void ObserveAfterBoth() { ReportRegistrations("last"); }

TEST(StaticFactoryTest, ExitStepsRemoveThePairsInReverseOrderOfRegistration)
{
    // A fresh process runs the exit handlers, so the test runs in a re-executed child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&ObserveAfterBoth);
            if (!TStaticRegistration<CEarlierExitProbe, IExitProbe>::Register())
                std::_Exit(kRegistrationFailedExitCode);
            std::atexit(&ObserveBetween);
            if (!TStaticRegistration<CLaterExitProbe, IExitProbe>::Register())
                std::_Exit(kRegistrationFailedExitCode);
            std::atexit(&ObserveBeforeBoth);
            std::exit(EXIT_SUCCESS);
        },
        testing::ExitedWithCode(EXIT_SUCCESS), "first=11 between=10 last=00 ");
}

} // namespace
