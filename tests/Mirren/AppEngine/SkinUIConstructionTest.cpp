// The builder's small construction steps: objects handed to the skin model live exactly as long
// as the model, and member listeners run on their event until taken off.
#include "Mirren/AppEngine/SkinUIConstruction.h"

#include "Mirren/Core/EventProvider.h"
#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::AppEngine
{
namespace SkinUIConstructionTestDetail
{

// Counts its own deletions.
class CAdoptedProbe
{
public:
    explicit CAdoptedProbe(int& deletions) : deletions(deletions) {}
    virtual ~CAdoptedProbe() { ++deletions; }

    void Touch() { ++touches; }

    int& deletions;
    int touches = 0;
};

} // namespace SkinUIConstructionTestDetail

using namespace SkinUIConstructionTestDetail;

class SkinUIConstructionTest : public Testing::PropertyExposureTestBase
{
};

TEST_F(SkinUIConstructionTest, AnAdoptedObjectIsDeletedWithTheModel)
{
    int deletions = 0;
    EXPECT_TRUE(AdoptWithAdapter(*model, new CAdoptedProbe(deletions)));
    EXPECT_TRUE(AdoptWithAdapter<CAdoptedProbe>(*model, nullptr));
    EXPECT_EQ(deletions, 0);
    factory.reset();
    model.reset();
    EXPECT_EQ(deletions, 1);
}

TEST_F(SkinUIConstructionTest, AMemberListenerRunsUntilTakenOff)
{
    int deletions = 0;
    CAdoptedProbe probe(deletions);
    Core::CEventProvider provider;
    EXPECT_EQ(AddMemberListener<CAdoptedProbe>(provider, nullptr, &CAdoptedProbe::Touch), nullptr);
    provider.Notify();
    EXPECT_EQ(probe.touches, 0);

    Core::ICommand* listener = AddMemberListener(provider, &probe, &CAdoptedProbe::Touch);
    ASSERT_NE(listener, nullptr);
    provider.Notify();
    provider.Notify();
    EXPECT_EQ(probe.touches, 2);
    provider.RemoveListener(listener, true);
    EXPECT_EQ(listener, nullptr);
    provider.Notify();
    EXPECT_EQ(probe.touches, 2);
}

} // namespace Mirren::AppEngine
