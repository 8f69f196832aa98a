// The main road of a skin: a plain skin loads in a skin widget, starts with its window, stops,
// and loads again with its model values kept, showing the same pixels each time (the reference
// picture tests/fixtures/skins/end-to-end.png), with its loading report in the order the loading
// runs and its widgets, items and custom element going with it.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "tests/Support/EndToEndSkinFolder.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/SkinWidgetPicture.h"
#include "tests/Support/SwatchCustomWidget.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Corvex::Testing::CEndToEndSkinFolder;
using Corvex::Testing::CSkinWidgetPictureFixture;

// Where each text first stands in the report, in the order given; npos for a missing one.
std::vector<size_t> FindInOrder(const std::string& report, const std::vector<std::string>& texts)
{
    std::vector<size_t> places;
    for (const std::string& text : texts)
        places.push_back(report.find(text));
    return places;
}

size_t CountOccurrences(const std::string& report, const std::string& text)
{
    size_t count = 0;
    for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1))
        ++count;
    return count;
}

TEST(SkinEndToEndTest, APlainSkinLoadsStartsStopsAndReloadsWithItsValues)
{
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    CEndToEndSkinFolder folder("road");
    Corvex::Testing::CSwatchRecord swatches;
    {
        CSkinWidgetPictureFixture fixture(CEndToEndSkinFolder::kWidth,
                                          CEndToEndSkinFolder::kHeight);
        CGUISkinWidget& widget = fixture.widget;
        ASSERT_TRUE(widget.GetUIFactory().GetHandler().AddCustomWidget(
            "SWATCH", new Corvex::Testing::CSwatchFactory(swatches), true));

        // A load without a window builds; the skin starts with its window.
        ASSERT_TRUE(widget.LoadFile(folder.GetSkinPath().c_str(), 1.0));
        EXPECT_FALSE(widget.IsAlive());
        ASSERT_TRUE(fixture.Show());
        EXPECT_TRUE(widget.IsAlive());
        EXPECT_EQ(widget.GetName(), std::string("End to end"));

        const std::string report = folder.ReadLog();
        const std::vector<size_t> places =
            FindInOrder(report, {"Pre-Parsing the model...", "Parsing the skin...",
                                 "Pre-Compiling Collections...", "Storing objects information...",
                                 "Setting up collections count...", "Linking objects...",
                                 "Executing Post Open Commands", "Building widgets..."});
        for (size_t index = 0; index < places.size(); ++index)
        {
            ASSERT_NE(places[index], std::string::npos) << "step " << index << "\n" << report;
            if (index > 0)
            {
                EXPECT_LT(places[index - 1], places[index]) << "step " << index << "\n" << report;
            }
        }
        // The pre-pass does not report unknown elements; the full pass does, once.
        EXPECT_EQ(CountOccurrences(report, "Skipping 'NOT_AN_ELEMENT': unknown tag"), 1u) << report;

        ISkinModel& model = *widget.GetSkinData().GetSkinModel();
        auto* const gain = model.GetObjects().GetTypedObject<ISkinModel::Param>("gain", false);
        ASSERT_NE(gain, nullptr);
        const Corvex::Testing::CImageTolerance tolerance{2, 0.0};
        {
            const Corvex::Testing::CSkinPicture picture = fixture.Picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(Corvex::Testing::MatchesReference(picture.get(), "skins/end-to-end.png",
                                                          tolerance));
        }
        auto* const strip =
            Runtime::QueryInterface<DataModel::ICollection>(model.GetObjects().GetObject("strip"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->GetCount(), 3);
        gain->SetValue(7.0);

        // Stopped with its window, the skin keeps its values for the next load.
        fixture.window.Destroy();
        EXPECT_FALSE(widget.IsAlive());
        widget.Close();
        EXPECT_EQ(swatches.deletions, swatches.made);
        ASSERT_TRUE(fixture.LoadAndShow(folder.GetSkinPath(), true));
        auto* const reloaded =
            widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>(
                "gain", false);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->GetValue(), 7.0);
        {
            const Corvex::Testing::CSkinPicture picture = fixture.Picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(Corvex::Testing::MatchesReference(picture.get(), "skins/end-to-end.png",
                                                          tolerance));
        }
        widget.Close();
        EXPECT_EQ(widget.GetSkinData().GetSkinModel()->GetObjects().GetObject("strip[0].x"),
                  nullptr);
    }
    EXPECT_EQ(swatches.deletions, swatches.made);
    EXPECT_EQ(swatches.unbindings, swatches.bindings);
}

} // namespace
} // namespace Mirren::AppEngine
