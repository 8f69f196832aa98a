// The parameter fine-edit dialog opened over a window on the headless desktop on a widget's
// parameter binding: one gesture on the parameter per commit and none for a visit that commits
// nothing, its title, its box and the ways it closes.
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/MessageQueue.h"
#include "Platform/Metrics.h"
#include "Platform/Window.h"
#include "tests/Support/DisplayNameMetadata.h"
#include "tests/Support/FineEditDialogOpening.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CDisplayNameMetadata;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::ExpectClientAreaIsTheBox;
using Corvex::Testing::OpenFineEditDialog;
using Corvex::Testing::CRecordingParam;
using Corvex::Testing::PressKeyTranslated;
using Corvex::Testing::TypeTranslated;
using Strings = std::vector<std::string>;

// A real parameter 0..10 at 2, its widget's binding, and the harness window that owns the dialog.
struct SParamDialogFixture
{
    SParamDialogFixture() { param->GetWritableInfo().SetName("Gain"); }

    CLightWidgetHarness harness{{200, 100}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 10.0, 2.0};
    Controls::CParamControl binding{&param.Get()};
};

TEST(GUISysParamFineEditDialogTest, OpensTitledWithTheTextSelectedInA110By23Box)
{
    const struct
    {
        const char* name;
        const char* displayName;
        bool hasMetadata;
        const char* titleGiven;
        const char* title;
    } kCases[] = {
        {"name", nullptr, false, nullptr, "Gain"},
        {"display name", "Input Level", true, nullptr, "Input Level"},
        {"metadata without the entry", nullptr, true, nullptr, "Gain"},
        {"title given", "Input Level", true, "IN1 LEVEL", "IN1 LEVEL"},
        {"empty title given", nullptr, false, "", "Gain"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SParamDialogFixture fixture;
        ASSERT_TRUE(fixture.harness.IsShown());
        const CDisplayNameMetadata metadata(c.displayName);
        if (c.hasMetadata)
            fixture.param->GetWritableInfo().SetMetadata(&metadata);
        CGUISysParamFineEditDialog dialog(fixture.binding);
        dialog.SetTitleText(c.titleGiven);
        ASSERT_TRUE(OpenFineEditDialog(dialog, fixture.harness));

        EXPECT_EQ(std::string(dialog.GetTitle().c_str()), c.title);
        const Platform::WindowHandle box = dialog.GetEditBox().GetNativeHandle();
        ASSERT_NE(box, Platform::kNoWindow);
        EXPECT_EQ(Platform::GetFocus(), box);
        const std::string shown = Platform::GetWindowText(box);
        EXPECT_FALSE(shown.empty());
        std::uint32_t start = 99;
        std::uint32_t end = 0;
        Platform::SendMessage(box, Platform::Em::GetSel, reinterpret_cast<Platform::WParam>(&start),
            reinterpret_cast<Platform::LParam>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, shown.size());
        ExpectClientAreaIsTheBox(dialog.GetNativeHandle(), box);
        // Opening edits nothing: no gesture until something is committed.
        EXPECT_FALSE(fixture.param->IsCaptured());

        dialog.Destroy();
        EXPECT_EQ(fixture.param.TakeLog(), Strings{});
        EXPECT_FALSE(fixture.param->IsCaptured());
        fixture.param->GetWritableInfo().SetMetadata(nullptr);
    }
}

// A title longer than the box is wide widens the box until the caption shows the whole title;
// a short one leaves the box at its width. Either way the box fills the client area.
TEST(GUISysParamFineEditDialogTest, ABoxWidensToShowItsWholeTitle)
{
    const struct
    {
        const char* title;
        bool isWidened;
    } kCases[] = {{"Gain", false}, {"BUS 1 SEND PORT", true}, {"BUSSES (WITH SELF)", true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.title);
        SParamDialogFixture fixture;
        CGUISysParamFineEditDialog dialog(fixture.binding);
        dialog.SetTitleText(c.title);
        ASSERT_TRUE(OpenFineEditDialog(dialog, fixture.harness));
        const Platform::WindowHandle window = dialog.GetNativeHandle();
        const int titleWidth = Platform::GetWindowWidthForTitle(window);
        EXPECT_GT(titleWidth, 0);
        Platform::CRect outer;
        Platform::GetWindowRect(window, outer);
        EXPECT_GE(outer.GetWidth(), titleWidth);
        EXPECT_EQ(dialog.GetEditBox().GetSize().width > 110, c.isWidened);
        if (c.isWidened)
        {
            EXPECT_LE(outer.GetWidth(), titleWidth + 2) << "wider than the title needs";
        }
        Platform::CRect client;
        Platform::GetClientRect(window, client);
        Platform::CRect boxFrame;
        Platform::GetWindowRect(dialog.GetEditBox().GetNativeHandle(), boxFrame);
        EXPECT_EQ(boxFrame.GetWidth(), client.GetWidth());
        EXPECT_EQ(boxFrame.GetHeight(), client.GetHeight());
        dialog.Destroy();
    }
}

// Each way of leaving the box: Enter and a click elsewhere commit the typed text in one gesture
// of its own; Escape closes the box at once, the value as it was and no gesture made.
TEST(GUISysParamFineEditDialogTest, TypedTextCommitsInsideOneGestureAndCloses)
{
    enum class EParamDialogEnd
    {
        kEnter,
        kClickOutside,
        kEscape,
    };
    const struct
    {
        const char* name;
        EParamDialogEnd end;
        Strings log;
        double value;
        bool isOpen;
    } kCases[] = {
        {"enter", EParamDialogEnd::kEnter, {"begin", "value 3.5", "end"}, 3.5, false},
        {"click outside", EParamDialogEnd::kClickOutside, {"begin", "value 3.5", "end"}, 3.5,
            false},
        {"escape", EParamDialogEnd::kEscape, {}, 2.0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SParamDialogFixture fixture;
        ASSERT_TRUE(fixture.harness.IsShown());
        CGUISysParamFineEditDialog dialog(fixture.binding);
        ASSERT_TRUE(OpenFineEditDialog(dialog, fixture.harness));
        ASSERT_EQ(Platform::GetFocus(), dialog.GetEditBox().GetNativeHandle());

        // The text is selected: typing replaces it.
        TypeTranslated("3.5");
        switch (c.end)
        {
        case EParamDialogEnd::kEnter:
            PressKeyTranslated(Platform::Vk::Return);
            break;
        case EParamDialogEnd::kClickOutside:
            fixture.harness.Click({20, 20});
            break;
        case EParamDialogEnd::kEscape:
            PressKeyTranslated(Platform::Vk::Escape);
            break;
        }
        CLightWidgetHarness::Pump();
        EXPECT_EQ(fixture.param.TakeLog(), c.log);
        EXPECT_DOUBLE_EQ(fixture.param->GetValue(), c.value);
        EXPECT_EQ(dialog.GetNativeHandle() != Platform::kNoWindow, c.isOpen);
        EXPECT_FALSE(fixture.param->IsCaptured());
    }
}

// Text that reads as no number leaves the parameter as it was, inside one empty gesture: the
// commit is still the user's, and a host sees its begin and end.
TEST(GUISysParamFineEditDialogTest, UnreadableTextCommitsAnEmptyGesture)
{
    SParamDialogFixture fixture;
    ASSERT_TRUE(fixture.harness.IsShown());
    CGUISysParamFineEditDialog dialog(fixture.binding);
    ASSERT_TRUE(OpenFineEditDialog(dialog, fixture.harness));
    TypeTranslated("abc");
    PressKeyTranslated(Platform::Vk::Return);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(fixture.param.TakeLog(), (Strings{"begin", "end"}));
    EXPECT_DOUBLE_EQ(fixture.param->GetValue(), 2.0);
    EXPECT_FALSE(fixture.param->IsCaptured());
}

TEST(GUISysParamFineEditDialogTest, RebindingTheBindingSwitchesTheBox)
{
    SParamDialogFixture fixture;
    ASSERT_TRUE(fixture.harness.IsShown());
    CRecordingParam other(Objects::kParamTypeReal, 0.0, 100.0, 42.0);
    CGUISysParamFineEditDialog dialog(fixture.binding);
    ASSERT_TRUE(OpenFineEditDialog(dialog, fixture.harness));
    const Platform::WindowHandle box = dialog.GetEditBox().GetNativeHandle();
    const std::string before = Platform::GetWindowText(box);

    fixture.binding.Connect(&other.Get());
    const std::string after = Platform::GetWindowText(box);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("42"), std::string::npos) << after;

    Platform::SetFocus(box);
    Platform::SendMessage(box, Platform::Em::SetSel, 0, -1);
    TypeTranslated("7");
    PressKeyTranslated(Platform::Vk::Return);
    CLightWidgetHarness::Pump();
    EXPECT_DOUBLE_EQ(other->GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(fixture.param->GetValue(), 2.0);
    // The binding outlives this parameter.
    fixture.binding.Connect(&fixture.param.Get());
}

// A binding that lets go of its parameter takes the open dialog's box off it too, so that the
// parameter may go before the dialog does (a skin closed under an open dialog).
TEST(GUISysParamFineEditDialogTest, ABindingLeftWithoutItsParameterTakesTheBoxOffIt)
{
    CLightWidgetHarness harness{{200, 100}};
    ASSERT_TRUE(harness.IsShown());
    auto param = std::make_unique<CRecordingParam>(Objects::kParamTypeReal, 0.0, 10.0, 2.0);
    Controls::CParamControl binding{&param->Get()};
    auto dialog = std::make_unique<CGUISysParamFineEditDialog>(binding);
    ASSERT_TRUE(OpenFineEditDialog(*dialog, harness));
    ASSERT_NE(dialog->GetEditBox().GetParamControl().GetParam(), nullptr);

    binding.Disconnect();
    EXPECT_EQ(dialog->GetEditBox().GetParamControl().GetParam(), nullptr);
    param.reset();
    // Closing now reaches no deleted parameter.
    dialog.reset();
    CLightWidgetHarness::Pump();
}

TEST(GUISysParamFineEditDialogTest, DeletingAnOpenDialogLeavesNoGestureOpen)
{
    SParamDialogFixture fixture;
    ASSERT_TRUE(fixture.harness.IsShown());
    for (const bool closePending : {false, true})
    {
        auto dialog = std::make_unique<CGUISysParamFineEditDialog>(fixture.binding);
        ASSERT_TRUE(OpenFineEditDialog(*dialog, fixture.harness));
        if (closePending)
        {
            // The focus leaves for the owner: the box closes the window at once; the window's
            // own focus loss posts a deferred close that must not outlive the dialog.
            Platform::SetFocus(fixture.harness.GetAdapter().GetNativeHandle());
        }
        dialog.reset();
        CLightWidgetHarness::Pump();
        EXPECT_EQ(fixture.param.TakeLog(), Strings{}) << closePending;
        EXPECT_FALSE(fixture.param->IsCaptured());
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
