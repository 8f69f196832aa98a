// The factories a plug-in builds from its descriptions: one per description in order, each with
// a copy of its description, its first value and the group's lock.
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Math/ConstantFunction.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Testing::CLockProbe;
using DataModel::Testing::CPropertyProbe;
using DataModel::Testing::GetProbeContent;
using DataModel::Testing::SPropertyCounters;
using DataModel::Testing::TakeText;

// Descriptions held in a standard vector, shown through the framework's read-only vector.
template<typename IConstInfo, typename CInfo>
class CMTCaptureObjectFactoriesInfoList final : public Containers::IConstVector<IConstInfo>
{
public:
    // Filled directly by the tests. The objects sit behind pointers, so references from GetAt
    // survive later growth of the vector; they end with this list.
    std::vector<std::unique_ptr<CInfo>> infos;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    [[nodiscard]] const IConstInfo& GetAt(int index) const override
    {
        // The index is not checked, so it must lie in 0 to GetCount() - 1.
        return *infos[static_cast<std::size_t>(index)];
    }
};

class CTextList final : public Containers::IConstValueVector<const char*>
{
public:
    // Keeps its own strings, so the pointers from GetAt stay valid as long as the list does and
    // need not be freed by the reader.
    explicit CTextList(std::vector<std::string> texts) : texts(std::move(texts)) {}

    [[nodiscard]] int GetCount() const override { return static_cast<int>(texts.size()); }
    [[nodiscard]] const char* GetAt(int index) const override
    {
        return texts[static_cast<std::size_t>(index)].c_str();
    }

private:
    std::vector<std::string> texts;
};

// Two descriptions are enough to show the order and that each factory has its own value: the first
// has the default "Strip", the second a null default.
TEST(MTRefCountCaptureObjectFactoriesTest, EachFactoryCopiesItsDescriptionAndPublishesItsDefault)
{
    CMTCaptureObjectFactoriesInfoList<IConstStringInfo, CStringInfo> infos;
    infos.infos.push_back(std::make_unique<CStringInfo>("Title", "", "Strip"));
    infos.infos.push_back(std::make_unique<CStringInfo>("Comment", "notes", nullptr));
    CLockProbe lock;

    TMTRefCountCaptureObjectFactories<const char*, IConstStringInfo, CStringInfo> factories(infos,
                                                                                            &lock);

    ASSERT_EQ(factories.GetCount(), 2);
    EXPECT_STREQ(factories.GetAt(0).GetInfo().GetName(), "Title");
    EXPECT_STREQ(factories.GetAt(1).GetInfo().GetComment(), "notes");
    // Equal content at a different address: the factory has its own description and does not refer
    // to the one in the list.
    EXPECT_NE(&factories.GetAt(0).GetInfo(), infos.infos[0].get());
    EXPECT_EQ(TakeText(factories.GetAt(0).CreateValue()), "Strip");
    // The null default of the second description is published as an empty text.
    EXPECT_EQ(TakeText(factories.GetAt(1).CreateValue()), "");
    // The first value counts as a change, so a reader that polls the flag picks it up without
    // waiting for a set.
    EXPECT_TRUE(factories.GetFactory(0).HasChanged());

    // Building the factories and reading from them may already have taken the lock, so the count
    // is compared with its state right before the set.
    const int locksBefore = lock.GetNumLocks();
    factories.GetAt(1).SetValue("typed");
    EXPECT_GT(lock.GetNumLocks(), locksBefore) << "the factories use the group's lock";
    // The snapshot gives access to the shared value without making a text for the caller to free,
    // unlike CreateValue above.
    EXPECT_STREQ(factories.GetFactory(1).TakeSnapshot()->Get(), "typed");
}

TEST(MTRefCountCaptureObjectFactoriesTest, CustomPropertiesCopyTheWholeDescription)
{
    SPropertyCounters counters;
    CMTCaptureObjectFactoriesInfoList<IConstCustomPropertyInfo, CCustomPropertyInfo> infos;
    infos.infos.push_back(std::make_unique<CCustomPropertyInfo>("Impulse", ""));
    // The probe is a temporary that is gone after this line, so the description has to keep its
    // own copy. The number 9 is followed from there through the factory's description to its first
    // snapshot.
    infos.infos[0]->SetDefault(CPropertyProbe(counters, 9));

    // The value type is a reference to an interface here, where the texts use a plain pointer. The
    // null lock shows that a group can be built without one.
    TMTRefCountCaptureObjectFactories<const IDynamicPropertyValue&, IConstCustomPropertyInfo,
                                      CCustomPropertyInfo>
        factories(infos, nullptr);

    EXPECT_EQ(GetProbeContent(factories.GetAt(0).GetInfo().GetDefault()), 9);
    EXPECT_EQ(GetProbeContent(factories.GetFactory(0).TakeSnapshot()->Get()), 9);
}

TEST(ConstMTCaptureObjectFactoriesTest, EachFactoryHoldsTheInitialValueOfItsIndex)
{
    // The defaults differ from the initial texts on purpose. The factories must start with "one"
    // and "two", while their descriptions still report "default 1" and "default 2".
    CMTCaptureObjectFactoriesInfoList<IConstStringInfo, CStringInfo> infos;
    infos.infos.push_back(std::make_unique<CStringInfo>("First", "", "default 1"));
    infos.infos.push_back(std::make_unique<CStringInfo>("Second", "", "default 2"));
    const CTextList initial({"one", "two"});
    CLockProbe lock;

    // The initial list is matched to the descriptions by index, so it needs at least as many
    // entries as there are descriptions.
    const TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> factories(infos, initial,
                                                                                  &lock);

    ASSERT_EQ(factories.GetCount(), 2);
    EXPECT_STREQ(factories.GetAt(1).GetInfo().GetName(), "Second");
    EXPECT_STREQ(factories.GetAt(1).GetInfo().GetDefault(), "default 2");
    EXPECT_EQ(TakeText(factories.GetAt(0).CreateValue()), "one");
    EXPECT_EQ(TakeText(factories.GetAt(1).CreateValue()), "two");
    const int locksBefore = lock.GetNumLocks();
    // The collection is const, but GetFactory still gives a factory whose value can be set.
    factories.GetFactory(0).SetValue("changed");
    EXPECT_GT(lock.GetNumLocks(), locksBefore) << "the factories use the group's lock";
}

TEST(ConstMTCaptureObjectFactoriesTest, CurvesStartAsCopiesOfTheInitialCurves)
{
    CMTCaptureObjectFactoriesInfoList<IConstCurveInfo, CCurveInfo> infos;
    infos.infos.push_back(std::make_unique<CCurveInfo>("Curve", ""));
    const Math::CConstantFunction initialCurve(0.25);
    // A list of one curve that refers to the caller's function without copying it, so the function
    // must outlive the list. GetAt can ignore its index because the count is 1.
    class CCurveList final : public Containers::IConstValueVector<const Math::IFunction&>
    {
    public:
        explicit CCurveList(const Math::IFunction& curve) : curve(curve) {}
        [[nodiscard]] int GetCount() const override { return 1; }
        [[nodiscard]] const Math::IFunction& GetAt(int) const override { return curve; }

    private:
        const Math::IFunction& curve;
    } initial(initialCurve);

    const TConstMTCaptureObjectFactories<IConstCurveInfo, CCurveInfo> factories(infos, initial,
                                                                                nullptr);

    // CreateValue hands the new object to the caller, and the unique_ptr deletes it.
    const std::unique_ptr<Math::IFunction> copy(factories.GetAt(0).CreateValue());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &initialCurve);
    // The function is constant, so any argument gives 0.25; 3.0 has no meaning of its own.
    EXPECT_EQ(copy->Evaluate(3.0), 0.25);
}

} // namespace
} // namespace Mirren::Audio::Plugin
