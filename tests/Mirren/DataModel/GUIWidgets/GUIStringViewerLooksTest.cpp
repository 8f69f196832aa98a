// What the string viewers look like on the headless desktop, with a background and without,
// compared with reference images.
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringViewer.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// Yellow text, on dark green unless transparent.
void ColourStringViewerText(Graphics::CTextDrawer& drawer)
{
    drawer.SetTextColor(Core::CColor(250, 210, 80));
    drawer.SetBackgroundColor(Core::CColor(30, 90, 50));
}

// Every case gets a harness, a string and both viewers of its own, but only the viewer chosen by
// isEditable is added to the window and compared. Colours are set before the first capture, and
// the look doubles as the reference image's name.
TEST(GUIStringViewerLooksTest, ViewersMatchTheirReferences)
{
    const struct
    {
        const char* look;
        bool isEditable;
        bool isTransparent;
    } kCases[] = {
        {"string-viewer-opaque", false, false},
        {"string-viewer-transparent", false, true},
        {"string-editable-viewer-opaque", true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.look);
        CLightWidgetHarness harness({120, 40});
        ASSERT_TRUE(harness.IsShown());
        Objects::CCaptureString string("Lead vocal");
        CGUIStringViewer viewer(&string, c.isTransparent, true);
        CGUIStringEditableViewer editable(&string, c.isTransparent, true);
        // The two viewers have different types, so both branches are cast to the shared base to
        // give the conditional one type.
        GUI::CLightWidget& widget = c.isEditable ? static_cast<GUI::CLightWidget&>(editable)
                                                 : static_cast<GUI::CLightWidget&>(viewer);
        ColourStringViewerText(c.isEditable ? editable.GetTextDrawer() : viewer.GetTextDrawer());
        harness.AddWidget(widget, {10, 10}, false);
        const auto image = harness.Capture();
        EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
            "gui/string-viewers/" + std::string(c.look) + ".png", {8, 0.002}));
        // The harness does not own the viewer and is destroyed after it, since it was declared
        // first; the viewer has to leave the harness before the end of the loop body.
        harness.RemoveWidget(widget);
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
