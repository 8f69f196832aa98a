// The questions a slot of the product asks while loading, through the slot's menu in the default
// skin on the headless desktop: a VST3 module of several classes offers them in the drop-down
// dialog owned by the editor (the test answers it), and the chosen class goes into the slot; a
// cancelled choice loads nothing; a file the VST2 or VST3 loader cannot load shows the error box.
// Once the editor is gone, nobody is asked.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Focus.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Testing::CDefaultSkinEditor;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

// The name of IN1's first plug-in slot on the Inputs page: a click opens its menu.
constexpr int kSlotX = 70;
constexpr int kSlotY = 300;
// The hosting tests' module of several classes.
const std::string kShellBundle = std::string(CORVEX_HOST_TEST_BUNDLES) + "/Corvex Host Test.vst3";

// What the drop-down dialog showed when the test answered it.
struct CShownChoice
{
    std::string title;
    std::string prompt;
    std::vector<std::string> items;
    Platform::WindowHandle owner = Platform::kNoWindow;
};

class ProductSlotDialogsTest : public Testing::CDefaultSkinTestBase
{
protected:
    // The file dialogs answer path, and every message box is recorded as caption, line feed,
    // text (answered OK).
    void AnswerFileDialogs(const std::string& path)
    {
        Platform::Headless::CDialogResponder responder;
        responder.file = [path](const Platform::CFileRequest&)
        {
            Platform::CFileAnswer answer;
            answer.path = path;
            return answer;
        };
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request.caption + "\n" + request.text);
            boxFlags.push_back(request.flags);
            return Platform::DialogId::Ok;
        };
        Platform::Headless::SetDialogResponder(responder);
    }

    // The combo box of the drop-down dialog that has the focus; none while no such dialog is
    // open.
    static Platform::WindowHandle FocusedDropDownList(Platform::WindowHandle& dialog)
    {
        dialog = Platform::GetAncestor(Platform::GetFocus(), Platform::Ga::Root);
        if (dialog == Platform::kNoWindow)
            return Platform::kNoWindow;
        for (Platform::WindowHandle child = Platform::GetWindow(dialog, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            if (Platform::GetClassName(child) == Platform::kComboBoxClass)
                return child;
        }
        return Platform::kNoWindow;
    }

    // Answers the next drop-down dialog, once it shows (looked for at each idle step, a bounded
    // number of times), with the entry named wanted (OK), or with Cancel when wanted is empty;
    // what it showed goes to shown.
    static void AnswerChoiceWith(const std::string& wanted, CShownChoice& shown, int tries = 400)
    {
        Platform::Headless::WhenIdle(
            [wanted, &shown, tries]
            {
                Platform::WindowHandle dialog = Platform::kNoWindow;
                const Platform::WindowHandle list = FocusedDropDownList(dialog);
                if (list == Platform::kNoWindow)
                {
                    if (tries > 0)
                        AnswerChoiceWith(wanted, shown, tries - 1);
                    Platform::PostMessage(Platform::kNoWindow, Platform::Msg::Null, 0, 0);
                    return;
                }
                shown.title = Platform::GetWindowText(dialog);
                shown.owner = Platform::GetWindow(dialog, Platform::Gw::Owner);
                const auto count = Platform::SendMessage(list, Platform::Cb::GetCount, 0, 0);
                for (Platform::WParam i = 0; i < static_cast<Platform::WParam>(count); ++i)
                {
                    std::string text(static_cast<size_t>(Platform::SendMessage(
                                         list, Platform::Cb::GetLbTextLen, i, 0)) + 1,
                                     '\0');
                    Platform::SendMessage(list, Platform::Cb::GetLbText, i,
                                          reinterpret_cast<Platform::LParam>(text.data()));
                    text.resize(text.size() - 1);
                    shown.items.push_back(text);
                }
                int index = -1;
                for (size_t i = 0; i < shown.items.size(); ++i)
                    if (shown.items[i] == wanted)
                        index = static_cast<int>(i);
                if (index >= 0)
                    Platform::SendMessage(list, Platform::Cb::SetCurSel,
                                          static_cast<Platform::WParam>(index), 0);
                const char* const button = index >= 0 ? "Ok" : "Cancel";
                for (Platform::WindowHandle child = Platform::GetWindow(dialog, Platform::Gw::Child);
                     child != Platform::kNoWindow;
                     child = Platform::GetWindow(child, Platform::Gw::HwndNext))
                {
                    if (Platform::GetClassName(child) == Platform::kButtonClass &&
                        Platform::GetWindowText(child) == button)
                        Platform::Headless::Click(child);
                }
                Platform::PostMessage(Platform::kNoWindow, Platform::Msg::Null, 0, 0);
            });
    }

    // Opens the slot's menu and picks the item.
    static void ChooseInSlotMenu(const char* label)
    {
        Platform::Headless::SetMenuChooser(
            [label](const Platform::CMenuRequest& request)
            { return Platform::Headless::FindMenuChoice(request.items, {label}); });
        CDefaultSkinEditor::ClickAt(kSlotX, kSlotY);
        Platform::Headless::SetMenuChooser({});
    }

    // The name of the plug-in in IN1's first slot as the mixer holds it; "" when it is empty.
    static std::string SlotPluginName(CDefaultSkinEditor& editor)
    {
        const std::unique_ptr<IDynamicPropertyValue> value(
            editor.GetPlug().GetInputCustomProperties().GetFactory(0).CreateValue());
        const auto* const slot =
            value == nullptr ? nullptr
                             : static_cast<const Mirren::Audio::PluginHost::CAudioPluginPropertyValue*>(
                                   value->GetInterface(
                                       Mirren::Audio::PluginHost::CAudioPluginPropertyValue::kClassId));
        if (slot == nullptr || slot->GetPluginReference() == nullptr)
            return "";
        Mirren::Core::CCharString name;
        slot->GetPluginName(name);
        return name.c_str();
    }

    std::vector<std::string> boxes;
    std::vector<std::uint32_t> boxFlags;
};

// The chooser lists the module's audio classes in the editor's window; the class chosen is the
// one the mixer's slot then holds; a cancel leaves the slot empty.
TEST_F(ProductSlotDialogsTest, AModuleOfSeveralClassesOffersThemAndLoadsTheOneChosen)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    AnswerFileDialogs(kShellBundle);

    CShownChoice cancelled;
    AnswerChoiceWith("", cancelled);
    ChooseInSlotMenu("Load VST3...");
    EXPECT_EQ(cancelled.title, "VST3 Plug-In Shell - Select");
    EXPECT_GT(cancelled.items.size(), 1U);
    EXPECT_EQ(SlotPluginName(editor), "") << "a cancelled choice loads nothing";

    CShownChoice chosen;
    AnswerChoiceWith("Stateless", chosen);
    ChooseInSlotMenu("Load VST3...");
    EXPECT_EQ(chosen.items, cancelled.items);
    EXPECT_EQ(chosen.owner,
              Platform::GetAncestor(editor.GetEditor().GetNativeHandle(), Platform::Ga::Root))
        << "the editor's window owns the dialog";
    EXPECT_EQ(SlotPluginName(editor), "Stateless");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A file neither loader can use shows the error box, naming the file and the format.
TEST_F(ProductSlotDialogsTest, ABrokenFileShowsTheLoadError)
{
    const struct
    {
        const char* menuItem;
        const char* fileName;
        const char* format;
    } cases[] = {
        {"Load VST...", "broken.so", "VST"},
        {"Load VST3...", "broken.vst3", "VST3"},
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        const std::string path = home / c.fileName;
        std::ofstream(path) << "not a plug-in module";
        AnswerFileDialogs(path);
        boxes.clear();
        boxFlags.clear();
        ChooseInSlotMenu(c.menuItem);
        ASSERT_EQ(boxes.size(), 1U);
        // The box names the file without its extension.
        const std::string title = std::filesystem::path(c.fileName).stem().string();
        const std::string expected = std::string("Error Loading the Plug-In\nCould not load \"") +
                                     title + "\"\n\nPlease check that this is a compatible " +
                                     "64-bit Intel " + c.format + " plug-in.";
        EXPECT_EQ(boxes[0].substr(0, expected.size()), expected);
        EXPECT_EQ(boxFlags[0] & Platform::Mb::IconMask, Platform::Mb::IconError);
        EXPECT_EQ(SlotPluginName(editor), "");
    }
}

// Without an editor connected, a load asks no one: the question goes to the error stream.
TEST_F(ProductSlotDialogsTest, NoEditorNoDialogs)
{
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        EXPECT_NE(Mirren::Audio::PluginHost::GetPluginSlotDialogs(), nullptr)
            << "the connected editor's dialogs";
    }
    EXPECT_EQ(Mirren::Audio::PluginHost::GetPluginSlotDialogs(), nullptr);
    ::testing::internal::CaptureStderr();
    Mirren::Audio::PluginHost::CAudioPluginPropertyValue::ShowLoadFailure(nullptr, "gone.so", "VST",
                                                                          nullptr);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Error Loading the Plug-In"), std::string::npos) << written;
    EXPECT_NE(written.find("Could not load \"gone.so\""), std::string::npos) << written;
}

} // namespace
} // namespace PluginsFilters
