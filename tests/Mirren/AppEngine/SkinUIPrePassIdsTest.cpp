// The ids that the UI elements record in the pre-pass of a skin, element kind by element kind.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// One row of the table: the element's markup and the ids its pre-pass should add to the two sets.
// Both lists have to be written in sorted order and not in attribute order, because they are
// compared with a sorted difference; the first row therefore lists d1, d2, s although string_id
// stands first in its markup.
struct CPrePassCase
{
    const char* element;
    std::vector<std::string> required;
    std::vector<std::string> exposed;
};

// Gives the ids of after that before lacks. Both inputs have to be sorted, as std::set_difference
// demands, and the result is sorted too: {"a"} and {"a", "d", "s"} give {"d", "s"}. An id that
// disappeared from the set would not show up here.
std::vector<std::string> PrePassAdded(const std::vector<std::string>& before,
                                      const std::vector<std::string>& after)
{
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    return added;
}

TEST(SkinUIPrePassIdsTest, EachElementKindRecordsItsIds)
{
    // An empty list demands that nothing is added. Some rows pin what is left out: drag_source_ids
    // is split at semicolons while string_id "a;b" stays one id, an IMAGE without drop_target_ids
    // records no dropped file name, a FILE_SELECT_MENU records neither its drag sources nor its
    // param_id, and a VIEW_3D needs both an id and a persistent_viewpoint that reads as true,
    // which "yes" does not.
    const CPrePassCase cases[] = {
        {R"(<TEXT string_id="s" drag_source_ids="d1;d2"/>)", {"d1", "d2", "s"}, {}},
        {R"(<TEXT string_id="a;b"/>)", {"a;b"}, {}},
        {R"(<WIDGET drop_target_ids="t" dropped_file_name_string_ids="n1;n2"
                    dropped_file_path_string_ids="p"/>)",
         {"alive", "n1", "n2", "p", "t"},
         {}},
        {R"(<IMAGE dropped_file_name_string_ids="n"/>)", {}, {}},
        {R"(<IMAGE_PARAM_KNOB param_id="gain" id="k"/>)", {"gain"}, {}},
        {R"(<IMAGE_PARAM_MENU_BUTTON param_id="p" display_param_info_id="i"/>)", {"i", "p"}, {}},
        {R"(<RULER param_info_id="i" drag_source_ids="d"/>)", {"d", "i"}, {}},
        {R"(<SURFACE_COLORMAP_2DPLOT surface_id="s"/>)", {"s"}, {}},
        {R"(<CURVE_OVER_TIME_COLOR_MAP curve_id="c"/>)", {"c"}, {}},
        {R"(<IMAGE_ACTION_BUTTON action_id="a" action="b" right_click_action_id="c"/>)",
         {"a", "b", "c"},
         {}},
        {R"(<SYSTEM_ACTION_BUTTON action="b"/>)", {"b"}, {}},
        {R"(<MENU_ITEM action="a" checked_param_id="c"/>)", {"a", "c"}, {}},
        {R"(<FILE_SELECT_MENU file_path_string_id="p" file_name_string_id="n"
                              drag_source_ids="d" param_id="x"/>)",
         {"n", "p"},
         {}},
        {R"(<XY_CURVES_GRAPH x_curve_id="cx" y_curve_id="cy" curve_id="c"/>)", {"cx", "cy"}, {}},
        {R"(<XY_CURVES_3D x_curve_id="cx" y_curve_id="cy" z_curve_id="cz"/>)", {"cx", "cy"}, {}},
        {R"(<GRID x_param_info_id="a" y_param_info_id="b" z_param_info_id="c"/>)",
         {"a", "b", "c"},
         {}},
        {R"(<GRID_3D z_param_info_id="c" param_info_id="p"/>)", {"c"}, {}},
        {R"(<XY_PARAM_PAD x_param_id="x" y_param_id="y" param_id="p"/>)", {"x", "y"}, {}},
        {R"(<XYZ_PARAM_SCRATCH_PAD x_param_id="x" z_param_id="z"/>)", {"x", "z"}, {}},
        {R"(<XY_ZOOM_SELECT_PAD x_param_id="x" y_param_id="y" x_zoom_param_id="xz"
                                y_zoom_param_id="yz" x_offset_param_id="xo"
                                y_offset_param_id="yo"/>)",
         {"x", "xo", "xz", "y", "yo", "yz"},
         {}},
        {R"(<VIEW_3D id="view" persistent_viewpoint="1"/>)",
         // The set also keeps the parents of a dotted id.
         {"view", "view.transform", "view.transform.rx", "view.transform.ry", "view.transform.rz",
          "view.transform.tx", "view.transform.ty", "view.transform.tz"},
         {}},
        {R"(<VIEW_3D id="view" persistent_viewpoint="yes"/>)", {}, {}},
        {R"(<VIEW_3D persistent_viewpoint="true"/>)", {}, {}},
        {R"(<CANVAS requires="r1;r2" drag_source_ids="d"/>)", {"d", "r1", "r2"}, {"r1", "r2"}},
        {R"(<GL_OBJECT_3D requires="r" drag_source_ids="d"/>)", {"r"}, {"r"}},
        {R"(<COLOR_SURFACE_3D surface_id="s"/>)", {"s"}, {}},
    };
    for (const CPrePassCase& c : cases)
    {
        // Everything is made anew for each row, so ids recorded by one element cannot turn up in
        // the next row. The handler takes pointers to the log, the parser and the skin data, so it
        // is declared last and destroyed first.
        System::Testing::CManualTimerProvider timers;
        System::CMutexThreadInvoker invoker;
        CoreUtilities::CMemMessageLog log;
        CSkinParser parser{&log};
        CGUISkinData skinData{&timers, &invoker, nullptr, nullptr, &log};
        CSkinUIElementsHandler handler(&log, &parser, &skinData, nullptr, nullptr);
        handler.RegisterUIPreParseHandlers();
        CSkinModelFactory& factory = handler.GetModelFactory();
        // Taken after registration and right before the parse, so that ids the factory already
        // holds are not counted as the element's own.
        const auto requiredBefore = Testing::SortedIds(*factory.GetRequiredIds());
        const auto exposedBefore = Testing::SortedIds(*factory.GetExposedIds());
        // The element is wrapped in a root. The joined string is a temporary that lives until the
        // end of the full expression, so the pointer from c_str() stays valid throughout the call.
        EXPECT_TRUE(parser.ParseString((std::string("<SKIN>") + c.element + "</SKIN>").c_str()))
            << c.element;
        EXPECT_EQ(PrePassAdded(requiredBefore, Testing::SortedIds(*factory.GetRequiredIds())),
                  c.required)
            << c.element;
        EXPECT_EQ(PrePassAdded(exposedBefore, Testing::SortedIds(*factory.GetExposedIds())),
                  c.exposed)
            << c.element;
    }
}

} // namespace
} // namespace Mirren::AppEngine
