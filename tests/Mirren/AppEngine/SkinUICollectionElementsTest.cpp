// COLLECTION and FOREACH in the user interface of a skin: their items are built where the element
// stands, each right after the previous one, and follow the counts, looked at in the pixels of a
// skin widget in a headless window (60 x 30, containers on its left, centred in its height).
// Each item's green (or blue) carries its index in its red. Items also make the code actions of
// the types the host registered.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "tests/Support/SkinWidgetPicture.h"
#include "tests/Support/SwatchCustomWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Corvex::Testing::CSkinWidgetPictureFixture;
using Corvex::Testing::SkinPicturePixel;

constexpr std::uint32_t kCollectionWhite = 0xFFFFFF;
constexpr std::uint32_t kCollectionRed = 0xFF0000;
constexpr std::uint32_t kCollectionBlue = 0x0000FF;

// The colour of item index of kGreenItem and kBlueItem.
constexpr std::uint32_t GreenItem(int index)
{
    return 0x00FF00u | static_cast<std::uint32_t>(index) << 20;
}
constexpr std::uint32_t BlueItem(int index)
{
    return 0x0000FFu | static_cast<std::uint32_t>(index) << 20;
}

const std::string kGreenItem =
    "<WIDGET width='10' height='10' background_color='#$item_index$0FF00'/>";
const std::string kBlueItem =
    "<WIDGET width='10' height='10' background_color='#$item_index$000FF'/>";
const std::string kRedBox = "<WIDGET width='10' height='10' background_color='#FF0000'/>";
const std::string kBlueBox = "<WIDGET width='10' height='10' background_color='#0000FF'/>";

std::string CollectionSkin(int width, int height, const std::string& content)
{
    return "<SKIN width='" + std::to_string(width) + "' height='" + std::to_string(height) +
           "' background_color='#FFFFFF'>" + content + "</SKIN>";
}

struct CCollectionPixel
{
    int x;
    int y;
    std::uint32_t color;
};

class SkinUICollectionElementsTest : public ::testing::Test
{
protected:
    SkinUICollectionElementsTest() : fixture(60, 30) {}

    template<class T>
    T* Find(const char* id)
    {
        return Runtime::QueryInterface<T>(
            fixture.widget.GetSkinData().GetSkinModel()->GetObjects().GetObject(id));
    }

    void ExpectPixels(const std::vector<CCollectionPixel>& pixels)
    {
        const Corvex::Testing::CSkinPicture picture = fixture.Picture();
        ASSERT_NE(picture, nullptr);
        for (const CCollectionPixel& pixel : pixels)
        {
            EXPECT_EQ(SkinPicturePixel(picture.get(), pixel.x, pixel.y), pixel.color)
                << std::hex << "at " << std::dec << pixel.x << ", " << pixel.y;
        }
    }

    CSkinWidgetPictureFixture fixture;
};

// The items of a collection in a row come between the element's siblings, in index order, and a
// new count removes items from the end or appends them there.
TEST_F(SkinUICollectionElementsTest, ItemsInARowFollowOneAnotherBeforeTheNextSibling)
{
    ASSERT_TRUE(fixture.LoadAndShow(
        CollectionSkin(60, 30,
                       "<ROW h_align='left'>" + kRedBox + "<COLLECTION id='items' count='3'>" +
                           kGreenItem + "</COLLECTION>" + kBlueBox + "</ROW>")));
    ExpectPixels({{5, 15, kCollectionRed},
                  {15, 15, GreenItem(0)},
                  {25, 15, GreenItem(1)},
                  {35, 15, GreenItem(2)},
                  {45, 15, kCollectionBlue},
                  {55, 15, kCollectionWhite}});

    DataModel::ICollection* const items = Find<DataModel::ICollection>("items");
    ASSERT_NE(items, nullptr);
    ASSERT_NE(items->GetItem(2), nullptr);
    items->SetCount(1);
    EXPECT_EQ(items->GetItem(1), nullptr);
    ExpectPixels({{5, 15, kCollectionRed},
                  {15, 15, GreenItem(0)},
                  {25, 15, kCollectionBlue},
                  {35, 15, kCollectionWhite}});

    items->SetCount(2);
    ExpectPixels({{15, 15, GreenItem(0)},
                  {25, 15, GreenItem(1)},
                  {35, 15, kCollectionBlue},
                  {45, 15, kCollectionWhite}});
}

// In a table, items continue in the row where the previous one ended, or add rows of their own
// that go with them.
TEST_F(SkinUICollectionElementsTest, ItemsInATableContinueWhereThePreviousOneEnded)
{
    const struct
    {
        const char* name;
        std::string content;
        std::vector<CCollectionPixel> threeItems;
        std::vector<CCollectionPixel> oneItem;
    } kCases[] = {
        {"cells of one row",
         "<TABLE h_align='left'><TABLE_ROW>" + kRedBox + "<COLLECTION id='items' count='3'>" +
             kGreenItem + "</COLLECTION>" + kBlueBox + "</TABLE_ROW></TABLE>",
         {{5, 15, kCollectionRed},
          {15, 15, GreenItem(0)},
          {25, 15, GreenItem(1)},
          {35, 15, GreenItem(2)},
          {45, 15, kCollectionBlue}},
         {{15, 15, GreenItem(0)}, {25, 15, kCollectionBlue}, {35, 15, kCollectionWhite}}},
        {"a row per item",
         "<TABLE h_align='left'><COLLECTION id='items' count='3'><TABLE_ROW>" + kGreenItem +
             "</TABLE_ROW></COLLECTION></TABLE>",
         {{5, 5, GreenItem(0)}, {5, 15, GreenItem(1)}, {5, 25, GreenItem(2)}},
         // The table of one row is centred again.
         {{5, 5, kCollectionWhite}, {5, 15, GreenItem(0)}, {5, 25, kCollectionWhite}}},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(fixture.LoadAndShow(CollectionSkin(60, 30, testCase.content)));
        ExpectPixels(testCase.threeItems);
        DataModel::ICollection* const items = Find<DataModel::ICollection>("items");
        ASSERT_NE(items, nullptr);
        items->SetCount(1);
        ExpectPixels(testCase.oneItem);
        fixture.widget.Close();
    }
}

// A FOREACH over a UI collection has as many items as its source and follows its count.
TEST_F(SkinUICollectionElementsTest, ForEachItemsFollowTheirSource)
{
    ASSERT_TRUE(fixture.LoadAndShow(CollectionSkin(
        60, 30,
        "<COLUMN h_align='left'><ROW><COLLECTION id='source' count='2'>" + kGreenItem +
            "</COLLECTION></ROW><ROW><FOREACH id='follower' collection_id='source'>" + kBlueItem +
            "</FOREACH></ROW></COLUMN>")));
    ExpectPixels({{5, 10, GreenItem(0)},
                  {15, 10, GreenItem(1)},
                  {25, 10, kCollectionWhite},
                  {5, 20, BlueItem(0)},
                  {15, 20, BlueItem(1)},
                  {25, 20, kCollectionWhite}});
    DataModel::ICollection* const source = Find<DataModel::ICollection>("source");
    const auto* const follower = Find<DataModel::IConstCollection>("follower");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(follower, nullptr);

    source->SetCount(3);
    EXPECT_EQ(follower->GetCount(), 3);
    ExpectPixels({{25, 10, GreenItem(2)}, {25, 20, BlueItem(2)}});

    source->SetCount(1);
    EXPECT_EQ(follower->GetCount(), 1);
    ExpectPixels({{5, 10, GreenItem(0)},
                  {15, 10, kCollectionWhite},
                  {5, 20, BlueItem(0)},
                  {15, 20, kCollectionWhite}});
}

// The model objects an item declares are its own and the skin's under the item id, until the
// item goes.
TEST_F(SkinUICollectionElementsTest, AnItemsObjectsAreReachableUnderItsId)
{
    ASSERT_TRUE(
        fixture.LoadAndShow(CollectionSkin(60, 30,
                                           "<ROW><COLLECTION id='items' count='2'><PARAM "
                                           "id='$item_id$.level' max='10' persistent='true' "
                                           "default='$item_index$'/>" +
                                               kGreenItem + "</COLLECTION></ROW>")));
    DataModel::ICollection* const items = Find<DataModel::ICollection>("items");
    ASSERT_NE(items, nullptr);
    for (int index = 0; index < 2; ++index)
    {
        const std::string id = "items[" + std::to_string(index) + "].level";
        auto* const level = Find<ISkinModel::Param>(id.c_str());
        ASSERT_NE(level, nullptr) << id;
        EXPECT_EQ(level->GetValue(), index);
        ASSERT_NE(items->GetItem(index), nullptr);
        EXPECT_EQ(
            Runtime::QueryInterface<ISkinModel::Param>(items->GetItem(index)->GetObject("level")),
            level);
    }
    EXPECT_EQ(Find<ISkinModel::Param>("items[].level"), nullptr) << "the prototype is gone";

    items->SetCount(1);
    EXPECT_EQ(Find<ISkinModel::Param>("items[1].level"), nullptr);
    EXPECT_NE(Find<ISkinModel::Param>("items[0].level"), nullptr);
}

// A custom element in a collection is made for every item and goes with it.
TEST_F(SkinUICollectionElementsTest, ItemsHaveTheCustomElementsOfTheSkin)
{
    Corvex::Testing::CSwatchRecord swatches;
    ASSERT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
        "SWATCH", new Corvex::Testing::CSwatchFactory(swatches), true));
    ASSERT_TRUE(fixture.LoadAndShow(
        CollectionSkin(60, 30,
                       "<ROW h_align='left'><COLLECTION id='items' count='2'><SWATCH width='10' "
                       "height='10'/></COLLECTION></ROW>")));
    ExpectPixels({{1, 11, 0xFF8000u},
                  {5, 15, 0x102080u},
                  {11, 11, 0xFF8000u},
                  {15, 15, 0x102080u},
                  {25, 15, kCollectionWhite}});
    const int kept = swatches.made - swatches.deletions;
    EXPECT_EQ(kept, 2);

    Find<DataModel::ICollection>("items")->SetCount(1);
    EXPECT_EQ(swatches.made - swatches.deletions, 1);
    ExpectPixels({{5, 15, 0x102080u}, {15, 15, kCollectionWhite}});
    fixture.widget.Close();
    EXPECT_EQ(swatches.deletions, swatches.made);
    EXPECT_EQ(swatches.unbindings, swatches.bindings);
}

// The items go with the skin: a stop and a new window show them again, an unload leaves no
// item object behind, and a reload builds them anew.
TEST_F(SkinUICollectionElementsTest, ItemsGoWithTheSkinAndComeBackWithAReload)
{
    const std::string skin =
        CollectionSkin(60, 30,
                       "<ROW h_align='left'><COLLECTION id='items' count='2'>" + kGreenItem +
                           "</COLLECTION></ROW>");
    ASSERT_TRUE(fixture.LoadAndShow(skin));
    ExpectPixels({{5, 15, GreenItem(0)}, {15, 15, GreenItem(1)}});

    fixture.window.Destroy();
    ASSERT_TRUE(fixture.window.Create(Platform::kNoWindow));
    ASSERT_TRUE(fixture.widget.CreateInWindow(&fixture.window));
    ExpectPixels({{5, 15, GreenItem(0)}, {15, 15, GreenItem(1)}, {25, 15, kCollectionWhite}});

    fixture.widget.Close();
    EXPECT_EQ(Find<DataModel::ICollection>("items"), nullptr);
    ASSERT_TRUE(fixture.LoadAndShow(skin));
    ExpectPixels({{5, 15, GreenItem(0)}, {15, 15, GreenItem(1)}, {25, 15, kCollectionWhite}});
}

// A code action that counts its runs, of a type the host registers.
class CCountingAction final : public CBaseCustomAction
{
public:
    explicit CCountingAction(int& runs) : runs(runs) {}
    bool Bind(IAppModelConnect*) override { return true; }
    void Unbind() override {}
    void Execute() override { ++runs; }

private:
    int& runs;
};

class CCountingActionFactory final : public CBaseCustomActionFactory
{
public:
    explicit CCountingActionFactory(int& runs) : runs(runs) {}
    ICustomActionFactory* Clone() const override { return new CCountingActionFactory(runs); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        return new CCountingAction(runs);
    }

private:
    int& runs;
};

// The items of a UI collection make the code actions of a type the host registered with the
// skin, as a plug-in editor registers its slots' actions.
TEST_F(SkinUICollectionElementsTest, ItemsMakeTheActionsOfTheHostsTypes)
{
    int runs = 0;
    ICustomAppModel& host = fixture.widget.GetUIFactory().GetHandler().GetModelFactory();
    ASSERT_TRUE(host.RegisterCustomActionFactory("Counting", new CCountingActionFactory(runs), true));
    ASSERT_TRUE(fixture.LoadAndShow(CollectionSkin(
        60, 30,
        "<COLLECTION id='items' count='2'><ACTION id='$item_id$.act' type='Counting' "
        "persistent='true'/>" +
            kGreenItem + "</COLLECTION>")));
    for (const char* const id : {"items[0].act", "items[1].act"})
    {
        SCOPED_TRACE(id);
        auto* const action = Find<DataModel::Objects::IConstAction>(id);
        ASSERT_NE(action, nullptr);
        const int before = runs;
        action->Execute();
        EXPECT_EQ(runs, before + 1);
    }
}

} // namespace
} // namespace Mirren::AppEngine
