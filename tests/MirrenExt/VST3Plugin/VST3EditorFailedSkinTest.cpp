// The editor view over a skin that fails, as a Linux host drives it on the headless window
// system: the size asked before attaching, the attach and the size asked after it return
// without a box or a dialog run inside them; once the GUI thread runs, the loading report opens
// and the user is asked for another skin, which is built in the host's window and its size sent
// to the host's frame. A view removed before that leaves nothing behind.
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "Mirren/GUI/WindowAttributes.h"

#include "Platform/Headless/Dialogs.h"
#include "Platform/Styles.h"

#include "tests/Mirren/System/FileTestSupport.h"
#include "tests/MirrenExt/VST3Plugin/EditorPictureSupport.h"
#include "tests/MirrenExt/VST3Plugin/RecordingPlugFrame.h"
#include "tests/Platform/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

// On the headless window system the host's window id is one of our own windows.
Platform::WindowHandle WrapFailedSkinTestParent(unsigned long hostWindow)
{
    return static_cast<Platform::WindowHandle>(hostWindow);
}

class VST3EditorFailedSkinTest : public Platform::Testing::CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            shown.push_back(request.caption + ": " +
                            request.text.substr(0, request.text.find('\n')));
            return 1;
        };
        responder.file = [this](const Platform::CFileRequest& request)
        {
            shown.push_back("file dialog: " + request.title);
            return Platform::CFileAnswer{goodSkin, 0};
        };
        Platform::Headless::SetDialogResponder(responder);
        std::ofstream(brokenSkin) << "<SKIN width='90' height='50'><PARAM_TEXT param_id='none'/>"
                                     "</SKIN>";
        std::ofstream(goodSkin) << "<SKIN width='60' height='40'/>";
        instance = std::make_unique<CHeadlessEditor>(brokenSkin);
        ASSERT_TRUE(instance->IsReady());
        view = new CVST3PlugEditor(&instance->GetEditor(),
                                   static_cast<Steinberg::Vst::IComponent*>(&instance->GetPlug()),
                                   &WrapFailedSkinTestParent);
        view->setFrame(&frame);
        parent = MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow);
    }
    void TearDown() override
    {
        if (view != nullptr)
        {
            view->setFrame(nullptr);
            view->release();
        }
        instance.reset();
        CWindowTest::TearDown();
    }

    [[nodiscard]] std::string GetSize() const
    {
        Steinberg::ViewRect size;
        if (view->getSize(&size) != Steinberg::kResultOk)
            return "refused";
        return std::to_string(size.getWidth()) + "x" + std::to_string(size.getHeight());
    }
    [[nodiscard]] Steinberg::tresult Attach() const
    {
        return view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)),
                              "X11EmbedWindowID");
    }

    const Mirren::System::Testing::CTempFolder folder;
    const std::string brokenSkin = folder / "broken.xml";
    const std::string goodSkin = folder / "good.xml";
    std::vector<std::string> shown;
    CRecordingPlugFrame frame;
    std::unique_ptr<CHeadlessEditor> instance;
    CVST3PlugEditor* view = nullptr;
    Platform::WindowHandle parent = Platform::kNoWindow;
};

TEST_F(VST3EditorFailedSkinTest, TheHostsCallsReturnFirstAndTheSkinComesFromTheGUIThread)
{
    EXPECT_EQ(GetSize(), "0x0");
    ASSERT_EQ(Attach(), Steinberg::kResultOk);
    EXPECT_EQ(GetSize(), "0x0");
    EXPECT_TRUE(shown.empty()) << "nothing waits for the user inside the host's calls";

    Platform::Headless::Pump();
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "TAVML Loading Error: There were errors while loading broken.xml:",
                         "Error: Could not load skin. Please choose a valid skin file or cancel "
                         "to load default.",
                         "file dialog: Choose skin for current preset"}));
    const Platform::WindowHandle editor = instance->GetEditor().GetNativeHandle();
    ASSERT_NE(editor, Platform::kNoWindow);
    EXPECT_EQ(Mirren::GUI::GetParentOfChild(editor), parent)
        << "built in the host's window, not in the view's hidden one";
    EXPECT_EQ(GetSize(), "60x40");
    ASSERT_FALSE(frame.resizes.empty());
    EXPECT_EQ(frame.resizes.back().getWidth(), 60);
    EXPECT_EQ(frame.resizes.back().getHeight(), 40);
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
}

TEST_F(VST3EditorFailedSkinTest, AViewRemovedBeforeTheGUIThreadRunsLeavesNothing)
{
    ASSERT_EQ(Attach(), Steinberg::kResultOk);
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    Platform::Headless::Pump();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(instance->GetEditor().GetNativeHandle(), Platform::kNoWindow);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
