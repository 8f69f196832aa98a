// Sub-skins end to end: enclosing skins with TAVML_WIDGET and TAVML_WINDOW elements loaded in a
// skin widget of the headless desktop, the sub-skins' files written by the tests. Loading and its
// failures, the reload requests and where they run, what the sub-skin borrows from the enclosing
// skin, and its window.
#include "tests/Mirren/AppEngine/SubSkinTestSupport.h"

#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/Layout/BaseGroupLayoutCell.h"
#include "Mirren/DataModel/StringInfo.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Platform/Headless/Input.h"
#include "Platform/WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace SubSkinElementsTestDetail
{

std::string EnclosingSkin(const std::string& content, const std::string& model = "")
{
    return "<SKIN width='300' height='200' show_messages='false'><MODEL>" + model + "</MODEL>" +
           content + "</SKIN>";
}

// Read to its end, but its binding fails: the load fails, not the pre-pass.
const char* const kBrokenSkin = "<SKIN><PARAM_TEXT param_id='nothing'/></SKIN>";

} // namespace SubSkinElementsTestDetail

using namespace SubSkinElementsTestDetail;

class SubSkinElementsTest : public Testing::SubSkinTestBase
{
protected:
    // A fatal failure here keeps the test body from running, so no test works without its folder.
    // Of the three files, two load and carry different names, which lets GetName tell the tests
    // which source is shown; the third fails to load.
    void SetUp() override
    {
        ASSERT_FALSE(folder.empty());
        Write("good.xml", Testing::GainSubSkin("good"));
        Write("other.xml", Testing::GainSubSkin("other"));
        Write("broken.xml", kBrokenSkin);
    }

    // The ids the tests read of the element "sub".
    static std::string Refs()
    {
        // Tests that look up a sub.* id with Find or ValueOf load markup holding these references.
        // Markup with an element of another id has to bring its own, as the window test does for
        // win.content.src.
        return "<TEXT string_id='sub.src'/><TEXT string_id='sub.innerTAVML'/>"
               "<PARAM_TEXT param_id='sub.loaded'/><PARAM_TEXT param_id='sub.load_enabled'/>";
    }
    // The attributes are pasted into the tag as they are, so the caller escapes a value that
    // contains quotes or angle brackets, as the inline markup test does with XmlAttributeText.
    std::string SubSkinElement(const std::string& attributes) const
    {
        return "<TAVML_WIDGET id='sub' " + attributes + "/>" + Refs();
    }
    // Null when the current source is markup and not a file. The result of Find is dereferenced
    // directly, so a skin with the references from Refs must be loaded first.
    [[nodiscard]] const char* SourceFile() { return Find<String>("sub.src")->GetValue(); }
    void WriteSource(const char* id, const char* text) { Find<String>(id)->SetValue(text); }
    void SetLoadEnabled(bool isEnabled) { Find<Param>("sub.load_enabled")->SetValue(isEnabled); }
};

// The same broken file is met at two moments. Read together with the enclosing skin, its failure
// fails the whole load; held back by load_enabled and started later, its failure stays inside the
// sub-skin and the enclosing skin remains loaded.
TEST_F(SubSkinElementsTest, AFailingFirstLoadFailsTheEnclosingSkinUnlessLoadingWaits)
{
    ASSERT_FALSE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='broken.xml'"))));
    EXPECT_TRUE(SubSkins().empty()) << "the failed skin is unloaded";

    ASSERT_TRUE(
        LoadEnclosing(EnclosingSkin(SubSkinElement("src='broken.xml' load_enabled='false'"))));
    // The element has its sub-skin object from the start, even though nothing has been loaded into
    // it yet.
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_FALSE(SubSkin()->IsLoaded());
    EXPECT_EQ(ValueOf("sub.load_enabled"), 0.0);
    // Enabling only asks for the load. RunPosted then carries out the queued work, so the results
    // are checked after it.
    SetLoadEnabled(true);
    RunPosted();
    EXPECT_TRUE(widget.IsLoaded()) << "a later load fails only the sub-skin";
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_FALSE(SubSkin()->IsLoaded());
    EXPECT_EQ(ValueOf("sub.loaded"), 0.0);
}

TEST_F(SubSkinElementsTest, TheFileWinsOverMarkupAndWithNeitherNothingLoadsUntilASourceIsWritten)
{
    // Both sources are given, and the name shows which was taken: "good" comes from the file and
    // "inline" from the markup. The markup is escaped because it sits inside a quoted attribute.
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(
        SubSkinElement("src='good.xml' innerTAVML=\"" +
                       Testing::XmlAttributeText(Testing::GainSubSkin("inline")) + "\""))));
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_STREQ(SubSkin()->GetName(), "good");
    EXPECT_EQ(ValueOf("sub.loaded"), 1.0);

    // Without a source the load_enabled attribute is not applied and the parameter stays at 1.
    // That is why the markup written below loads without anyone enabling it first.
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("load_enabled='false'"))));
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_EQ(ValueOf("sub.load_enabled"), 1.0) << "not read without a source";
    EXPECT_FALSE(SubSkin()->IsLoaded());
    EXPECT_EQ(ValueOf("sub.loaded"), 0.0);
    WriteSource("sub.innerTAVML", Testing::GainSubSkin("inline").c_str());
    RunPosted();
    EXPECT_TRUE(SubSkin()->IsLoaded());
    EXPECT_STREQ(SubSkin()->GetName(), "inline");
    // The source is markup now, so the file object has no value.
    EXPECT_EQ(SourceFile(), nullptr);
    EXPECT_EQ(ValueOf("sub.loaded"), 1.0);
}

// Each row starts with good.xml shown and then writes another source. A failing file falls back to
// the element's file, failing markup does so only with fallback_to_default, and a source that
// loads simply replaces it.
TEST_F(SubSkinElementsTest, AFailingNewSourceFallsBackToTheElementsFileAsTheKindAndFlagSay)
{
    const struct
    {
        const char* name;
        const char* flag;
        const char* object;
        const char* text;
        // The name of the skin expected after the reload, or null when the sub-skin should be left
        // unloaded.
        const char* shown;
    } kCases[] = {
        {"a new file", "", "sub.src", "broken.xml", "good"},
        {"markup without the flag", "", "sub.innerTAVML", kBrokenSkin, nullptr},
        {"markup with the flag", "fallback_to_default='true'", "sub.innerTAVML", kBrokenSkin,
         "good"},
        {"a good file", "", "sub.src", "other.xml", "other"},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        // Loading the enclosing skin again for each row puts good.xml back as the element's file,
        // so no row sees the source written by the one before.
        ASSERT_TRUE(LoadEnclosing(
            EnclosingSkin(SubSkinElement(std::string("src='good.xml' ") + row.flag))));
        WriteSource(row.object, row.text);
        RunPosted();
        ASSERT_NE(SubSkin(), nullptr);
        EXPECT_EQ(SubSkin()->IsLoaded(), row.shown != nullptr);
        if (row.shown != nullptr)
        {
            EXPECT_STREQ(SubSkin()->GetName(), row.shown);
        }
        // The fallback changes what is shown but not what was requested: in the first row the name
        // is "good" while the source text is still "broken.xml".
        EXPECT_STREQ(SubSkin()->GetSourceText(), row.text) << "the source asked for stays";
        EXPECT_TRUE(widget.IsLoaded());
    }
}

// A missing file is silent even when a log path is given. A file that exists but fails shows a box
// unless messages are off, and writes to the log when a path is set. In each row the sub-skin
// returns to good.xml.
TEST_F(SubSkinElementsTest, AMissingFileShowsNoReportAndOtherFailuresReportAsTheFlagsSay)
{
    const struct
    {
        const char* name;
        // LOG stands for the log's path, which is known only at run time and is put in by the
        // loop.
        const char* attributes;
        const char* source;
        // Message boxes expected from the reload alone; those of the first load are cleared before
        // the write.
        size_t boxes;
        bool isLogged;
    } kCases[] = {
        {"missing file", "", "missing.xml", 0, false},
        {"missing file to a log", "log_file_path='LOG'", "missing.xml", 0, false},
        {"broken file", "", "broken.xml", 1, false},
        {"broken file, messages off", "show_messages='false'", "broken.xml", 0, false},
        {"broken file to a log", "show_messages='0' log_file_path='LOG'", "broken.xml", 0, true},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        const std::string logPath = folder + "/report.log";
        // The rows share one log path, so a log left by an earlier row would make a later one look
        // logged. Removing a file that does not exist is not an error.
        std::filesystem::remove(logPath);
        std::string attributes = row.attributes;
        // The search is case-sensitive, so it passes over the lower-case log_file_path and finds
        // the value. Rows without the placeholder keep their attributes unchanged.
        if (const size_t at = attributes.find("LOG"); at != std::string::npos)
            attributes.replace(at, 3, logPath);
        ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml' " + attributes))));
        boxes.clear();
        WriteSource("sub.src", row.source);
        RunPosted();
        EXPECT_EQ(boxes.size(), row.boxes);
        EXPECT_EQ(std::filesystem::exists(logPath), row.isLogged);
        EXPECT_STREQ(SubSkin()->GetName(), "good") << "the element's file comes back";
    }
}

// The file and the markup are two views of one source, and a single index says which is in use. A
// write that moves the index changes both values, a write of the same kind changes one, and a
// write of an equal source changes none.
TEST_F(SubSkinElementsTest, TheSourceObjectsTellTheirChangesAndAnIndexChangeTellsBoth)
{
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'"))));
    // One counter for each object. Both are locals registered by reference, so they are removed
    // from the events before the test ends.
    struct CCount final : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    } srcChanges, innerChanges;
    String& src = *Find<String>("sub.src");
    String& inner = *Find<String>("sub.innerTAVML");
    src.GetValueChangedEvent().AddListener(srcChanges);
    inner.GetValueChangedEvent().AddListener(innerChanges);
    const std::string markup = Testing::GainSubSkin("inline");
    // The steps build on each other and must keep their order. From good.xml, the markup moves the
    // index and both counts become 1; repeating it changes nothing; an added space counts for the
    // markup alone (1, 2). Returning to a file moves the index again (2, 3), "./other.xml" is the
    // same path once normalized, and good.xml then changes only the file (3, 3).
    const struct
    {
        String* object;
        std::string text;
        // Running totals since the listeners were added, not the calls of this one step.
        int srcRuns;
        int innerRuns;
    } kSteps[] = {
        {&inner, markup, 1, 1},
        {&inner, markup, 1, 1},
        {&inner, markup + " ", 1, 2},
        {&src, "other.xml", 2, 3},
        {&src, "./other.xml", 2, 3},
        {&src, "good.xml", 3, 3},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.text);
        // The events come from within SetValue, so the counts are checked without running the
        // posted reloads.
        step.object->SetValue(step.text.c_str());
        EXPECT_EQ(srcChanges.runs, step.srcRuns);
        EXPECT_EQ(innerChanges.runs, step.innerRuns);
    }
    EXPECT_STREQ(src.GetValue(), "good.xml");
    // With a file in use the markup object has no value at all, which differs from its default, an
    // empty string.
    EXPECT_EQ(inner.GetValue(), nullptr);
    EXPECT_STREQ(inner.GetInfo().GetDefault(), "");
    src.GetValueChangedEvent().RemoveListener(srcChanges);
    inner.GetValueChangedEvent().RemoveListener(innerChanges);
}

// The row puts a widget 50 wide first, so the sub-skin has to start at 50 or further right, both
// after the first load and after a reload that widens it from 60 to 80.
TEST_F(SubSkinElementsTest, TheSubSkinsRootTakesItsPlaceInTheEnclosingLayout)
{
    Write("narrow.xml", "<SKIN name='narrow' width='60' height='30'></SKIN>");
    Write("wide.xml", "<SKIN name='wide' width='80' height='30'></SKIN>");
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(
        "<ROW><WIDGET width='50' height='40'/>" + SubSkinElement("src='narrow.xml'") + "</ROW>")));
    CGUISubSkinLightWidget* const subSkin = SubSkin();
    ASSERT_NE(subSkin, nullptr);
    EXPECT_GE(subSkin->GetPositionInWindow().x, 50) << "after the row's first widget";
    EXPECT_EQ(subSkin->GetSize().width, 60);
    EXPECT_EQ(subSkin->GetSize().height, 30);
    // The cell the root goes into is laid out once for the reload: its size changes once.
    Layout::IGroupLayoutCell* const cell = subSkin->GetBuilderState().groupCell;
    ASSERT_NE(cell, nullptr);
    struct CCount final : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    } resizes;
    // The listener is added after the first load, so it counts the reload only. Both skins are 30
    // high and only the width differs; a layout pass between removing the old root and adding the
    // new one could show up as an additional size change.
    cell->GetSizeEvents().AddListener(resizes);
    WriteSource("sub.src", "wide.xml");
    RunPosted();
    cell->GetSizeEvents().RemoveListener(resizes);
    EXPECT_EQ(resizes.runs, 1);
    ASSERT_STREQ(subSkin->GetName(), "wide");
    EXPECT_GE(subSkin->GetPositionInWindow().x, 50);
    EXPECT_EQ(subSkin->GetSize().width, 80);
}

namespace SubSkinElementsTestDetail
{

// The screen rectangles of the native windows under a window, depth first.
void CollectSubSkinTestWindowRects(Platform::WindowHandle parent,
                                   std::vector<Platform::CRect>& rects)
{
    // Child gives the first child and HwndNext walks its siblings, while the recursion goes down
    // into each one. The parent's own rectangle is not collected.
    for (Platform::WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        Platform::CRect rect;
        // A window whose rectangle cannot be read is left out, but its children are still visited.
        if (Platform::GetWindowRect(child, rect))
            rects.push_back(rect);
        CollectSubSkinTestWindowRects(child, rects);
    }
}

} // namespace SubSkinElementsTestDetail

// Inside an enclosing cell the sub-skin's root is always its own light widget holding its
// widgets, in its place in the enclosing layout: light_mode "false" changes nothing there, and
// system_widget "true" gives it a native window of its own instead of a place among the
// enclosing skin's light widgets.
TEST_F(SubSkinElementsTest, TheSubSkinsRootVariantsInsideAnEnclosingCell)
{
    const struct
    {
        const char* attributes;
        // Whether the root is expected to have a native window, in which case it is also missing
        // from the widget's light tree.
        bool isWindowed;
    } kCases[] = {
        {"", false},
        {" light_mode='false'", false},
        {" system_widget='true'", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        Write("inner.xml", std::string("<SKIN width='60' height='30'") + c.attributes +
                               "><WIDGET width='20' height='10'/><WIDGET width='30' "
                               "height='10'/></SKIN>");
        // inner.xml is rewritten for each row, and this fresh load is what reads the row's
        // attributes.
        ASSERT_TRUE(LoadEnclosing(EnclosingSkin("<ROW><WIDGET width='50' height='40'/>" +
                                                SubSkinElement("src='inner.xml'") + "</ROW>")));
        CGUISubSkinLightWidget* const subSkin = SubSkin();
        ASSERT_NE(subSkin, nullptr);
        EXPECT_EQ(ValueOf("sub.loaded"), 1.0);
        EXPECT_EQ(subSkin->GetSize(), Core::C2DSize(60, 30));
        size_t children = 0;
        // GetChildren hands over an iterator that the caller must free, hence the smart pointer.
        // The count of 2 holds for the windowed root as well.
        std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(subSkin->GetChildren());
        for (it->First(); !it->IsDone(); it->Next())
            ++children;
        EXPECT_EQ(children, 2u) << "the sub-skin's widgets are its light children";
        // Screen coordinates are used because the native window rectangles below are in them too,
        // so the two can be compared directly.
        Core::C2DPoint onScreen;
        (void)subSkin->GetScreenPosition(onScreen);
        EXPECT_GE(onScreen.x, 50.0) << "after the row's first widget";

        const std::vector<CGUISubSkinLightWidget*> inTree = SubSkinsInTree();
        // SubSkinsInTree does not find the windowed root, although SubSkin returned it above.
        EXPECT_EQ(inTree.size(), c.isWindowed ? 0u : 1u);
        std::vector<Platform::CRect> rects;
        CollectSubSkinTestWindowRects(window.GetNativeHandle(), rects);
        // Size and position must both match, so another window that merely happens to be 60 by 30
        // is not taken for the sub-skin's.
        const auto isSubSkinWindow = [&onScreen](const Platform::CRect& rect)
        {
            return rect.GetWidth() == 60 && rect.GetHeight() == 30 &&
                   rect.left == static_cast<int>(onScreen.x) &&
                   rect.top == static_cast<int>(onScreen.y);
        };
        EXPECT_EQ(std::any_of(rects.begin(), rects.end(), isSubSkinWindow), c.isWindowed);
        widget.Close();
    }
}

// Requests are compared by their normalized source, so a repeat of the one already queued adds
// nothing to the queue.
TEST_F(SubSkinElementsTest, WritingTheSameSourceTwiceQueuesOneReload)
{
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'"))));
    // The skin has to be alive here, since a stopped one reloads at once and would leave nothing
    // queued to count.
    ASSERT_TRUE(SubSkin()->IsAlive());
    WriteSource("sub.src", "other.xml");
    WriteSource("sub.src", "other.xml");
    // The "x" and ".." cancel out and the "." drops away, which leaves other.xml, the source
    // already asked for.
    WriteSource("sub.src", "./x/../other.xml");
    EXPECT_EQ(SubSkin()->GetQueuedReloadCount(), 1u);
    EXPECT_STREQ(SubSkin()->GetName(), "good") << "the reload runs later";
    RunPosted();
    EXPECT_EQ(SubSkin()->GetQueuedReloadCount(), 0u);
    EXPECT_STREQ(SubSkin()->GetName(), "other");
}

// While loading is disabled, a write is remembered as pending and not queued. A later write
// replaces an earlier one, so the broken file is not what loads once loading is enabled again.
TEST_F(SubSkinElementsTest, WritesWhileLoadingIsDisabledWaitAndTheLastOneLoadsWhenEnabled)
{
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'"))));
    SetLoadEnabled(false);
    WriteSource("sub.src", "broken.xml");
    WriteSource("sub.src", "other.xml");
    RunPosted();
    // Nothing is queued, yet the pending flag is set. Disabling has also unloaded good.xml, so the
    // sub-skin stays empty until loading is enabled.
    EXPECT_EQ(SubSkin()->GetQueuedReloadCount(), 0u);
    EXPECT_TRUE(SubSkin()->HasPendingReload());
    EXPECT_FALSE(SubSkin()->IsLoaded());
    SetLoadEnabled(true);
    RunPosted();
    EXPECT_FALSE(SubSkin()->HasPendingReload());
    EXPECT_TRUE(SubSkin()->IsLoaded());
    EXPECT_STREQ(SubSkin()->GetName(), "other");
}

// One sub-skin is taken through three states: enabled but not started, alive, and stopped. The
// state decides whether a request waits on the model thread, waits on the GUI thread or runs
// inside the write itself.
TEST_F(SubSkinElementsTest, RequestsRunOnTheGUIThreadWhileAliveOnTheModelThreadWhileStopped)
{
    // Loaded without a window: the model is enabled but the skin is not alive.
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'")), false));
    CGUISubSkinLightWidget* subSkin = SubSkin();
    ASSERT_NE(subSkin, nullptr);
    ASSERT_FALSE(subSkin->IsAlive());
    WriteSource("sub.src", "other.xml");
    EXPECT_EQ(subSkin->GetQueuedReloadCount(), 1u);
    // The invoker shows where a request goes: to the model's thread as long as the skin is not
    // alive.
    EXPECT_EQ(subSkin->GetSkinData().GetCommandInvoker(), Model().GetThreadInvoker());
    RunPosted();
    EXPECT_STREQ(subSkin->GetName(), "good") << "the model thread waits for the skin to start";

    // Creating the widget in a window starts the skin, which lets the request that was waiting on
    // the model thread run in the next RunPosted.
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    ASSERT_TRUE(widget.CreateInWindow(&window));
    RunPosted();
    EXPECT_EQ(subSkin->GetQueuedReloadCount(), 0u);
    EXPECT_STREQ(subSkin->GetName(), "other");
    ASSERT_TRUE(subSkin->IsAlive());
    // Once alive, the sub-skin uses the GUI thread invoker of the enclosing widget's skin data and
    // no longer the model's.
    EXPECT_NE(subSkin->GetSkinData().GetCommandInvoker(), Model().GetThreadInvoker());
    EXPECT_EQ(subSkin->GetSkinData().GetCommandInvoker(),
              widget.GetSkinData().GetGUIThreadInvoker());

    // Stopped: neither alive nor enabled, a request loads at once.
    widget.Stop();
    EXPECT_EQ(ValueOf("sub.loaded"), 0.0) << "the loaded object follows the alive state";
    EXPECT_FALSE(subSkin->GetSkinData().GetSkinModel()->IsEnabled())
        << "the sub-skin's model follows the enclosing model";
    // There is no RunPosted after this write: the name has already changed when SetValue returns.
    WriteSource("sub.src", "good.xml");
    EXPECT_EQ(subSkin->GetQueuedReloadCount(), 0u);
    EXPECT_STREQ(subSkin->GetName(), "good");
    EXPECT_TRUE(subSkin->IsLoaded());
    // IsLoaded and the loaded object differ here on purpose. The skin is loaded, but the object
    // also needs it to be alive, so it turns to 1 only after Start.
    EXPECT_EQ(ValueOf("sub.loaded"), 0.0);
    widget.Start();
    EXPECT_EQ(ValueOf("sub.loaded"), 1.0);
    EXPECT_TRUE(subSkin->GetSkinData().GetSkinModel()->IsEnabled());
}

TEST_F(SubSkinElementsTest, ASubSkinGoneWithARequestQueuedLeavesTheRequestNothingToDo)
{
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'"))));
    WriteSource("sub.src", "other.xml");
    ASSERT_EQ(SubSkin()->GetQueuedReloadCount(), 1u);
    // Unloading removes the sub-skin while its request is still in the queue. The RunPosted below
    // then reaches that request and must find nothing left to reload.
    widget.Unload();
    EXPECT_TRUE(SubSkins().empty());
    RunPosted();
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='good.xml'"))));
    // The old request for other.xml has not carried over to the new sub-skin.
    EXPECT_STREQ(SubSkin()->GetName(), "good");
}

// The sub-skin has no MODEL of its own, so "level" has to come from the enclosing model. The
// window and alive states describe one particular skin, so the sub-skin gets its own objects for
// them even when the enclosing skin uses the same id.
TEST_F(SubSkinElementsTest, TheSubSkinBorrowsWhatItRefersToButNeverTheWindowsLoadedOrAlive)
{
    Write("borrow.xml", "<SKIN><PARAM_TEXT param_id='level'/><PARAM_TEXT param_id='window.loaded'/>"
                        "<PARAM_TEXT param_id='alive'/></SKIN>");
    // The enclosing skin's own window state ("window.loaded" of its root) has the name of the
    // sub-skin's.
    ASSERT_TRUE(LoadEnclosing(
        EnclosingSkin("<TAVML_WIDGET src='borrow.xml'/><PARAM_TEXT param_id='window.loaded'/>",
                      "<PARAM id='level' default='0.25'/>")));
    CGUISubSkinLightWidget* const subSkin = SubSkin();
    ASSERT_NE(subSkin, nullptr);
    ASSERT_TRUE(subSkin->IsLoaded());
    Runtime::IDynamicObject* const level = Model().GetObjects().GetObject("level");
    ASSERT_NE(level, nullptr) << "the enclosing model builds what the sub-skin refers to";
    IAppObjectsDictionary& borrowed = subSkin->GetSkinData().GetSkinModel()->GetObjects();
    // The pointers are equal, so the sub-skin uses the enclosing model's very object and a change
    // made on either side is seen by both.
    EXPECT_EQ(borrowed.GetObject("level"), level);
    for (const char* id : {"window.loaded", "alive"})
    {
        SCOPED_TRACE(id);
        Runtime::IDynamicObject* const own = borrowed.GetObject(id);
        // Checked separately, because the comparison below would also pass if the sub-skin had no
        // such object and the enclosing model did.
        EXPECT_NE(own, nullptr);
        EXPECT_NE(own, Model().GetObjects().GetObject(id));
    }
    widget.Unload();
    // The sub-skin's borrowing does not keep the object in the enclosing model after the unload.
    EXPECT_EQ(Model().GetObjects().GetObject("level"), nullptr);
}

// A variable, a definition and a template are declared ahead of the element, so the reader knows
// them when it gets there. Each file uses one of the three and is loaded once with its import on
// and once with it off.
TEST_F(SubSkinElementsTest, TheImportFlagsWithholdTheirPartOfTheReadersState)
{
    const std::string declarations =
        "<VARIABLE id='colour' value='var'/>"
        "<DEFINE><SHOWN_NAME base_type='PARAM_TEXT' param_id='level'/></DEFINE>"
        "<TEMPLATE id='NAMED'><PARAM_TEXT param_id='level'/></TEMPLATE>";
    Write("uses.xml", "<SKIN name='$colour$'></SKIN>");
    Write("define.xml", "<SKIN name='define'><SHOWN_NAME/></SKIN>");
    Write("template.xml", "<SKIN name='template'><NAMED/></SKIN>");
    const struct
    {
        const char* attribute;
        const char* file;
        bool isImported;
    } kCases[] = {
        {"", "uses.xml", true},
        {"import_variables='false'", "uses.xml", false},
        {"", "define.xml", true},
        {"import_defines='0'", "define.xml", false},
        {"", "template.xml", true},
        {"import_templates='false'", "template.xml", false},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(std::string(row.file) + " " + row.attribute);
        // Loading is held back so that messages can be turned off on the sub-skin before its file
        // is read. The enclosing skin refers to "level" itself, so the parameter is in use there
        // whatever the sub-skin does.
        ASSERT_TRUE(LoadEnclosing(EnclosingSkin(
            declarations + "<TAVML_WIDGET src='" + row.file + "' load_enabled='false' " +
                row.attribute + "/><PARAM_TEXT param_id='level'/>",
            "<PARAM id='level'/>")));
        CGUISubSkinLightWidget* const subSkin = SubSkin();
        ASSERT_NE(subSkin, nullptr);
        subSkin->SetShowMessages(false);
        subSkin->SetLoadEnabled(true);
        RunPosted();
        if (std::string(row.file) == "uses.xml")
        {
            EXPECT_TRUE(subSkin->IsLoaded());
            // An imported variable turns $colour$ into "var". Without the import the skin still
            // loads, but under another name.
            EXPECT_EQ(std::string(subSkin->GetName()) == "var", row.isImported)
                << subSkin->GetName();
        }
        else
        {
            // The definition or template refers to "level", which the sub-skin then borrows.
            EXPECT_TRUE(subSkin->IsLoaded());
            // SHOWN_NAME and NAMED lead to "level" only when they are expanded, so finding the
            // parameter in the sub-skin shows that the import took place. Without it the unknown
            // element does not fail the load.
            EXPECT_EQ(FindIn<Runtime::IDynamicObject>(*subSkin, "level") != nullptr,
                      row.isImported);
        }
    }
}

TEST_F(SubSkinElementsTest, TheEnclosingModelsActionTypesWorkInTheSubSkin)
{
    Write("picked.xml", "<SKIN><MODEL><ACTION id='pick' type='Picked'/></MODEL>"
                        "<INVISIBLE_ACTION_BUTTON action_id='pick' width='10' height='10'/></SKIN>");
    const std::string skin = EnclosingSkin("<TAVML_WIDGET src='picked.xml'/>");
    // The type is not registered yet. The failure inside the sub-skin fails the enclosing skin,
    // because this is its first load.
    EXPECT_FALSE(LoadEnclosing(skin)) << "an unknown action type";
    ICustomAppModel& application = widget.GetUIFactory().GetHandler().GetModelFactory();
    ASSERT_TRUE(application.RegisterCustomActionFactory(
        "Picked", new Testing::CFakeActionFactory(&liveActionFactories), true));
    ASSERT_TRUE(LoadEnclosing(skin));
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_TRUE(SubSkin()->IsLoaded());
    // At least the registered factory and the sub-skin's copy of it are alive. Closing the widget
    // brings the count back to the registered one.
    EXPECT_GE(liveActionFactories, 2) << "the sub-skin has a copy of its own";
    widget.Close();
    EXPECT_EQ(liveActionFactories, 1) << "the sub-skin's copy goes with it; the widget's stays";
}

TEST_F(SubSkinElementsTest, ASubSkinThatEnclosesItselfStopsAtTheNestingLimit)
{
    // Each reading of this file asks for another, which without a limit would not end. The load
    // that hits the limit fails, and since these are all first loads the failure passes outwards
    // to the enclosing skin.
    Write("self.xml", "<SKIN><TAVML_WIDGET src='self.xml'/></SKIN>");
    EXPECT_FALSE(LoadEnclosing(EnclosingSkin("<TAVML_WIDGET src='self.xml'/>")));
    EXPECT_TRUE(SubSkins().empty());
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin("<TAVML_WIDGET src='good.xml'/>")));
    EXPECT_TRUE(SubSkin()->IsLoaded()) << "the limit is per reading, not spent";
}

TEST_F(SubSkinElementsTest, AGestureOnASubSkinControlIsAGestureOfTheTopSkin)
{
    Write("knob.xml", "<SKIN width='60' height='60'><MODEL><PARAM id='gain' max='1'/></MODEL>"
                      "<INVISIBLE_PARAM_KNOB param_id='gain' width='40' height='40'/></SKIN>");
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin("<TAVML_WIDGET src='knob.xml'/>")));
    CGUISubSkinLightWidget* const subSkin = SubSkin();
    ASSERT_NE(subSkin, nullptr);
    ASSERT_TRUE(subSkin->IsAlive());
    struct CCount final : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    } begins, ends;
    // The listeners sit on the top widget's skin data, not the sub-skin's, because the test is
    // about the gesture being passed up.
    widget.GetSkinData().GetBeginCaptureEvent().AddListener(begins);
    widget.GetSkinData().GetEndCaptureEvent().AddListener(ends);
    // The window is at the screen's origin: window points are screen points.
    const Core::C2DPoint at = subSkin->GetPositionInWindow();
    // Twenty in from the sub-skin's corner on both axes falls on the knob, which is 40 by 40.
    const int x = static_cast<int>(at.x) + 20;
    const int y = static_cast<int>(at.y) + 20;
    Platform::Headless::MouseMove(x, y);
    Platform::Headless::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    // Input is only queued until Pump dispatches it, so each step is pumped before the counts are
    // read.
    Platform::Headless::Pump();
    EXPECT_EQ(begins.runs, 1);
    EXPECT_EQ(ends.runs, 0);
    // Moving up by 15 raises the value from 0. It belongs to the gesture already begun, so the
    // begin count stays at 1.
    Platform::Headless::MouseMove(x, y - 15);
    Platform::Headless::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    Platform::Headless::Pump();
    EXPECT_EQ(begins.runs, 1);
    EXPECT_EQ(ends.runs, 1);
    EXPECT_GT(FindIn<ConstParam>(*subSkin, "gain")->GetValue(), 0.0) << "the drag turned it";
    widget.GetSkinData().GetBeginCaptureEvent().RemoveListener(begins);
    widget.GetSkinData().GetEndCaptureEvent().RemoveListener(ends);
}

TEST_F(SubSkinElementsTest, ATAVMLWindowLoadsItsSubSkinIntoAWindowOfItsOwn)
{
    ASSERT_TRUE(LoadEnclosing(
        EnclosingSkin("<TAVML_WINDOW id='win' src='good.xml' width='120' height='80'/>"
                      "<TEXT string_id='win.content.src'/>")));
    // The sub-skin inside the window has its source objects under the window's id followed by
    // "content".
    ASSERT_NE(Find<String>("win.content.src"), nullptr);
    EXPECT_STREQ(Find<String>("win.content.src")->GetValue(), "good.xml");
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_TRUE(SubSkin()->IsLoaded());
    EXPECT_STREQ(SubSkin()->GetName(), "good");
    EXPECT_TRUE(SubSkinsInTree().empty()) << "the sub-skin is not in the skin widget's tree";
}

// There is no source, so nothing is loaded, and the values read back are those set here and not
// ones taken from a file.
TEST_F(SubSkinElementsTest, TheSubSkinKeepsWhatItDeclaresAboutItselfAndItsRootPath)
{
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("load_enabled='false'"))));
    CGUISubSkinLightWidget& subSkin = *SubSkin();
    // The values are set through the interface and read from the concrete widget, which shows that
    // both reach the same state.
    ISkinWidget& host = subSkin;
    host.SetAuthor("Ann");
    host.SetComment("EQ panel");
    host.SetLanguageVersion("1.2");
    host.SetEngineVersion("3.4");
    EXPECT_STREQ(subSkin.GetAuthor(), "Ann");
    EXPECT_STREQ(subSkin.GetComment(), "EQ panel");
    EXPECT_STREQ(subSkin.GetLanguageVersion(), "1.2");
    EXPECT_STREQ(subSkin.GetEngineVersion(), "3.4");
    EXPECT_EQ(host.GetSystemWidget(), nullptr);
    EXPECT_EQ(host.GetLightWidget(), &subSkin);
    // A sub-skin does not take a window opacity: the write is ignored and it goes on reporting
    // 1.0.
    host.SetWindowOpacity(0.5);
    EXPECT_EQ(host.GetWindowOpacity(), 1.0);

    // Paths are kept normalized. In the first, "." drops out, "panels/.." cancels and the trailing
    // slash goes, leaving skins/eq. A lone "/" stays, since it is the root itself, and a leading
    // ".." stays because nothing stands before it to cancel.
    const std::pair<const char*, const char*> kPaths[] = {
        {"skins/./panels/../eq/", "skins/eq"}, {"/opt/skins//", "/opt/skins"}, {"/", "/"},
        {"", ""},  {"../shared", "../shared"},
    };
    for (const auto& [given, kept] : kPaths)
    {
        subSkin.SetRootPath(given);
        EXPECT_STREQ(subSkin.GetRootPath(), kept) << given;
    }
}

TEST_F(SubSkinElementsTest, ARelativeSourceIsReadAgainstTheRootPath)
{
    Write("panels/eq.xml", Testing::GainSubSkin("eq"));
    // eq.xml was written only under panels, so it is found only if the root path is put in front.
    // The "/." at its end makes no difference.
    ASSERT_TRUE(LoadEnclosing(EnclosingSkin(SubSkinElement("src='eq.xml' root_path='panels/.'"))));
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_STREQ(SubSkin()->GetName(), "eq");
}

} // namespace Mirren::AppEngine
