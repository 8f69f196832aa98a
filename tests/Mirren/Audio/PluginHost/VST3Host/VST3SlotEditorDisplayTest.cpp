// Hosted VST3 editors in our own windows on an X server of the test's own: the test bundle's view
// and a plug-in on another framework's own VST3 code (built from Debian's dpf-source) open in a
// slot's editor window and inside a skin and show what they draw (read back from the server), and
// take the keys typed once the host gives them the focus (the window manager activating the
// editor window; the skin's host focusing the editor), with no click. Skipped, with the reason,
// where Xvfb (or, for the second plug-in, dpf-source) is not installed.
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/PluginEditorWidget.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginLoaders.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"
#include "tests/Support/SkinWidgetPicture.h"

// Last: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::VST3Host::SlotDisplayTests
{

using namespace Testing;
using Platform::X11::Testing::CDisplayVariable;
using Platform::X11::Testing::CX11Test;
using Platform::X11::Testing::GetXChildren;

// What a hosted editor draws: a background, and a square whose colour changes once a key
// press reached the editor.
struct SHostedEditor
{
    const char* name;
    unsigned long background;
    unsigned long square;
    unsigned long keyedSquare;
};

// The test bundle's view (its colours in TestBundleRecord.h) and the framework plug-in's editor
// (FrameworkPlugin/FrameworkTestUI.cpp); both draw the square at (20, 20), 60 x 60.
const SHostedEditor kBundleEditor{"test bundle", kViewBackground, kViewSquare, kViewKeyedSquare};
const SHostedEditor kFrameworkEditor{"framework plug-in", 0x3060C0, 0xE0A020, 0x20C040};
constexpr int kSquareMiddle = 50;
constexpr const char* kViewParentClass = "MirrenVST3ViewParent";

// Where the child's X window lies in the X window of its top-level window.
Platform::CPoint OffsetIn(Display* display, Window topLevel, Window child)
{
    int x = 0;
    int y = 0;
    Window inner = 0;
    XTranslateCoordinates(display, child, topLevel, 0, 0, &x, &y, &inner);
    return {x, y};
}

class VST3SlotEditorDisplayTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        display = std::make_unique<CDisplayVariable>(server->GetName());
        ASSERT_NE(bundle.record, nullptr);
        std::strncpy(bundle.record->displayName, server->GetName().c_str(),
                     sizeof(bundle.record->displayName) - 1);
    }

    void TearDown() override
    {
        if (bundle.record != nullptr)
            bundle.record->displayName[0] = 0;
        display.reset();
        CX11Test::TearDown();
    }

    // Loads the plug-in of the case into value, as a slot does; skips the test when the
    // framework plug-in was not built.
    void Load(const SHostedEditor& hosted, CVST3PluginPropertyValue& value)
    {
        if (&hosted == &kBundleEditor)
        {
            ASSERT_TRUE(value.LoadPluginFromPath(bundle.path.c_str(), ClassId(kSingle)));
            return;
        }
#ifdef CORVEX_FRAMEWORK_TEST_VST3
        const char* const path = CORVEX_FRAMEWORK_TEST_VST3;
        CVST3PluginIterator classes(path);
        classes.First();
        ASSERT_FALSE(classes.IsDone()) << path;
        const auto* const found =
            dynamic_cast<const CVST3PluginPropertyValueFactory*>(classes.GetCurrent());
        ASSERT_NE(found, nullptr);
        const Steinberg::FUID classId = found->GetClassId();
        classes.MoveToEnd();
        ASSERT_TRUE(value.LoadPluginFromPath(path, classId)) << value.GetLoadFailure().c_str();
#else
        GTEST_SKIP() << "dpf-source is not installed: no framework plug-in was built";
#endif
    }

    // The editor's pixels in the top-level X window, its view parent at offset there.
    bool ShowsEditor(const SHostedEditor& hosted, Window topLevel, Platform::CPoint offset,
                     unsigned long square)
    {
        return RunUntil(
            [&]
            {
                XWindowAttributes attributes{};
                if (!XGetWindowAttributes(other, topLevel, &attributes) ||
                    attributes.map_state != IsViewable)
                    return false;
                return ReadServerPixel(topLevel, offset.x + 5, offset.y + 5) ==
                           hosted.background &&
                       ReadServerPixel(topLevel, offset.x + kSquareMiddle,
                                       offset.y + kSquareMiddle) == square;
            });
    }

    // Whether the server's focus reached a window inside the X window (the editor's own).
    bool FocusReachesInside(Window parent)
    {
        return RunUntil(
            [&]
            {
                Window focused = 0;
                int revert = 0;
                XGetInputFocus(other, &focused, &revert);
                const std::vector<Window> inside = GetXChildren(other, parent);
                return std::find(inside.begin(), inside.end(), focused) != inside.end();
            });
    }

    // A key typed with the pointer away from the window, so that only the focus takes it there.
    void TypeAwayFrom(Platform::WindowHandle window)
    {
        Platform::CRect rect;
        Platform::GetWindowRect(window, rect);
        const int x = rect.right + 5 < 1024 ? rect.right + 5 : rect.left - 5;
        XTestFakeMotionEvent(other, DefaultScreen(other), x, 5, CurrentTime);
        XSync(other, False);
        RunUntil([] { return true; });
        PressKey(XK_a);
        XSync(other, False);
    }

    // The editor's picture in the top-level window, its view parent the child of the hosting
    // window; then, once focus has given the editor the focus as the host does, a key typed with
    // no click changes the picture.
    void ExpectPictureAndKeys(const SHostedEditor& hosted, Platform::WindowHandle topLevelWindow,
                              Platform::WindowHandle hosting, const std::function<void()>& focus)
    {
        const Platform::WindowHandle viewParent =
            Platform::GetWindow(hosting, Platform::Gw::Child);
        ASSERT_EQ(Platform::GetClassName(viewParent), kViewParentClass);
        const Window topLevel = Platform::X11::GetXWindow(topLevelWindow);
        const Window parentId = Platform::X11::GetXWindow(viewParent);
        ASSERT_NE(parentId, 0u);
        XSync(Platform::X11::GetDisplay(), False);
        const Platform::CPoint offset = OffsetIn(other, topLevel, parentId);
        ASSERT_TRUE(ShowsEditor(hosted, topLevel, offset, hosted.square));
        focus();
        XSync(other, False);
        ASSERT_TRUE(FocusReachesInside(parentId));
        TypeAwayFrom(topLevelWindow);
        EXPECT_TRUE(ShowsEditor(hosted, topLevel, offset, hosted.keyedSquare));
    }

    CRecordedBundle bundle{kMainBundle};
    std::unique_ptr<CDisplayVariable> display;
};

TEST_F(VST3SlotEditorDisplayTest, TheEditorShowsInTheSlotsEditorWindowAndTakesKeysOnActivation)
{
    for (const SHostedEditor* hosted : {&kBundleEditor, &kFrameworkEditor})
    {
        SCOPED_TRACE(hosted->name);
        CVST3PluginPropertyValue value;
        Load(*hosted, value);
        if (IsSkipped() || HasFatalFailure())
            return;
        Plugin::IPluginEditor* const editor = value.GetPluginReference()->GetEditor();
        ASSERT_NE(editor, nullptr);
        PluginHost::CPluginEditorWindow window(nullptr);
        ASSERT_TRUE(window.AttachEditor(editor, nullptr, Platform::kNoWindow, false));
        const Platform::WindowHandle handle = window.GetNativeHandle();
        EXPECT_EQ(window.GetClientSize(), editor->GetSize());

        // Shown and activated as the slot's editor window is: the window manager activates a
        // window it shows.
        Platform::ShowWindow(handle, Platform::Show::Show);
        window.BringToFront();
        ExpectPictureAndKeys(*hosted, handle, handle,
                             [&] {
                                 XSetInputFocus(other, Platform::X11::GetXWindow(handle),
                                                RevertToParent, CurrentTime);
                             });
        ASSERT_FALSE(HasFatalFailure());

        EXPECT_FALSE(window.AttachEditor(nullptr, nullptr, Platform::kNoWindow, false));
        EXPECT_EQ(editor->GetSize(), Core::C2DSize());
    }
}

TEST_F(VST3SlotEditorDisplayTest, TheEditorShowsInsideASkinAndTakesKeysWhenFocused)
{
    for (const SHostedEditor* hosted : {&kBundleEditor, &kFrameworkEditor})
    {
        SCOPED_TRACE(hosted->name);
        CVST3PluginPropertyValue value;
        Load(*hosted, value);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The skin is destroyed after the window, whose content it is.
        AppEngine::CGUISkinWidget skin;
        Corvex::Testing::CSkinPictureWindow window;
        window.SetPosition({30, 30});
        window.SetSize({500, 400});
        skin.SetShowMessages(false);
        PluginHost::CPluginEditorWidgetFactory factory;
        ASSERT_TRUE(skin.GetUIFactory().GetHandler().AddCustomWidget(
            PluginHost::kPluginEditorWidgetElement, &factory, false));
        ASSERT_TRUE(skin.Load("<SKIN background_color='#FFFFFF'><PROPERTY id='slot'/>"
                              "<PLUGIN_EDITOR_WIDGET plugin_property_id='slot'/></SKIN>",
                              1.0, false));
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        ASSERT_TRUE(skin.CreateInWindow(&window));
        Platform::ShowWindow(window.GetNativeHandle(), Platform::Show::Show);
        DataModel::CustomPropertyObject* const slot = DataModel::FindCustomPropertyObject(
            skin.GetSkinData().GetSkinModel()->GetObjects(), "slot", nullptr, "object");
        ASSERT_NE(slot, nullptr);
        slot->SetValue(value);
        // The skin's window keeps the size the test gives it, whatever the skin asks for.
        window.SetSize({500, 400});

        // The editor widget's window at the element's place hosts the editor; the skin's host
        // puts its focus on the editor.
        const Platform::WindowHandle place =
            Platform::GetWindow(skin.GetNativeHandle(), Platform::Gw::Child);
        ASSERT_EQ(Platform::GetClassName(place), "MirrenPluginEditorPlace");
        ExpectPictureAndKeys(*hosted, window.GetNativeHandle(), place,
                             [&] {
                                 Platform::SetFocus(Platform::GetWindow(place, Platform::Gw::Child));
                             });
        ASSERT_FALSE(HasFatalFailure());

        skin.Close();
        window.Destroy();
    }
}

} // namespace Mirren::Audio::VST3Host::SlotDisplayTests
