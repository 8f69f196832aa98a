// What the edit box looks like on the headless desktop with its own colours, with its sunken edge
// and without, compared with reference images.
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/TextValueProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CTextValueProbe;

TEST(TextEditBoxLooksTest, CustomColoursWithAndWithoutEdgesMatchTheirReferences)
{
    const struct
    {
        // The look names both the trace and the reference picture, so "edit-box-edges" is compared
        // with gui/edit-boxes/edit-box-edges.png; renaming a case means renaming its picture too.
        const char* look;
        bool showEdges;
        bool isEnabled;
    } kCases[] = {
        {"edit-box-edges", true, true},
        {"edit-box-no-edges", false, true},
        {"edit-box-disabled", true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.look);
        // Each case gets its own desktop window, so nothing drawn for one look can show in the
        // next capture.
        CLightWidgetHarness harness{{120, 44}};
        ASSERT_TRUE(harness.IsShown());
        // The box keeps a pointer to the probe. Locals are destroyed in reverse order, so
        // declaring the probe first makes it outlive the box.
        CTextValueProbe probe{"Bass 2"};
        CTextEditBoxBase box(&probe);
        box.SetPosition({10, 10});
        box.SetSize({75, 23});
        box.SetShowEdges(c.showEdges);
        box.SetTextColor({255, 220, 90});
        box.SetEditBackgroundColor({20, 60, 110});
        box.SetBackgroundColor({90, 90, 90});
        box.SetEnabled(c.isEnabled);
        // The colours, edges and enabled state are all set beforehand, so the capture shows how
        // creation applies them.
        ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
        const auto image = harness.Capture();
        EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
            "gui/edit-boxes/" + std::string(c.look) + ".png", {8, 0.002}));
        box.Destroy();
    }
}

} // namespace
} // namespace Mirren::GUI::Widgets
