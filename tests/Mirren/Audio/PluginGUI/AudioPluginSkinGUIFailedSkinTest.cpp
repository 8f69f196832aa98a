// The plug-in editor opened over a skin that fails, as a host opens it: the opening returns
// without a box or a dialog run inside it; once the GUI thread runs, the loading report opens,
// then the user is asked for another skin and the fallbacks follow, the skin they give built in
// the host's window; an editor closed before that, or while one of its boxes shows, leaves
// nothing behind.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/GUI/WindowAttributes.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageQueue.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

constexpr char kUnboundSkin[] =
    "<SKIN width='120' height='80'><PARAM_TEXT param_id='none'/></SKIN>";
const std::string kDefaultSkinReport =
    "TAVML Loading Error: There were errors while loading Default.xml:\n"
    "- error: none: Unknown identifier (object does not exist).\n"
    "- error: Fatal error: skin loading failed";
const std::string kChooseAnother =
    "Error: Could not load skin. Please choose a valid skin file or cancel to load default.";
const std::string kReinstall =
    "Error: Could not load factory default skin. Please reinstall the software.";

// Stops the process when a call has not returned within the deadline: a deadlock would
// otherwise hang the run instead of failing it.
class CFailedSkinDeadlockWatch
{
public:
    CFailedSkinDeadlockWatch()
        : watcher(
              [this]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (ended.wait_for(lock, kDeadline, [this] { return isEnded; }))
                      return;
                  std::fputs("deadlock: the host thread's call has not returned\n", stderr);
                  std::abort();
              })
    {
    }
    CFailedSkinDeadlockWatch(const CFailedSkinDeadlockWatch&) = delete;
    CFailedSkinDeadlockWatch& operator=(const CFailedSkinDeadlockWatch&) = delete;
    ~CFailedSkinDeadlockWatch()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isEnded = true;
        }
        ended.notify_all();
        watcher.join();
    }

private:
    static constexpr std::chrono::seconds kDeadline{30};
    std::mutex mutex;
    std::condition_variable ended;
    bool isEnded = false;
    // Last: it starts once everything it uses exists.
    std::thread watcher;
};

class AudioPluginSkinGUIFailedSkinTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        // What the fixture's box script records, and the skin dialog's answer.
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request.caption + ": " + request.text);
            if (boxes.back() != closingBox)
                return 1;
            if (hostCall)
                CallFromHostThread();
            else
                gui.Close();
            return 1;
        };
        responder.file = [this](const Platform::CFileRequest& request)
        {
            boxes.push_back("file dialog: " + request.title);
            return Platform::CFileAnswer{chosenSkin, 0};
        };
        Platform::Headless::SetDialogResponder(responder);
        WriteFile(plugin->paths.defaultSkin, kUnboundSkin);
        gui.SetConnections(&plugin->connections);
    }

    // Runs hostCall on a thread of its own while this thread serves what is sent to it, until
    // the call returns.
    void CallFromHostThread()
    {
        const CFailedSkinDeadlockWatch watch;
        std::atomic<bool> isDone{false};
        std::thread hostThread(
            [this, &isDone]
            {
                hostCall();
                isDone.store(true);
            });
        while (!isDone.load())
        {
            if (!Platform::ServeCurrentThread())
                std::this_thread::yield();
        }
        hostThread.join();
    }

    std::optional<std::string> chosenSkin;
    // The editor closes while this box shows: on this thread, or through hostCall on another.
    std::string closingBox;
    std::function<void()> hostCall;
};

TEST_F(AudioPluginSkinGUIFailedSkinTest, TheOpeningReturnsFirstAndTheGUIThreadAsksAfter)
{
    const std::string good = root + "/good.xml";
    WriteFile(good, "<SKIN width='60' height='40'/>");
    const struct
    {
        const char* name;
        std::optional<std::string> chosen;
        std::vector<std::string> boxes;
        bool isShown;
    } kCases[] = {
        {"the user cancels: the fallbacks fail too",
         std::nullopt,
         {kDefaultSkinReport, kChooseAnother, "file dialog: Choose global skin", kReinstall,
          kDefaultSkinReport},
         false},
        {"the user chooses a skin: it shows in the host's window",
         good,
         {kDefaultSkinReport, kChooseAnother, "file dialog: Choose global skin"},
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        boxes.clear();
        chosenSkin = c.chosen;
        ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
        EXPECT_TRUE(boxes.empty()) << "nothing waits for the user inside the opening";
        EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);

        Platform::Headless::Pump();
        EXPECT_EQ(boxes, c.boxes);
        const Platform::WindowHandle editor = gui.GetNativeHandle();
        EXPECT_EQ(editor != Platform::kNoWindow, c.isShown);
        if (c.isShown)
        {
            EXPECT_EQ(GUI::GetParentOfChild(editor), host.GetNativeHandle());
        }
        gui.Close();
        WriteFile(plugin->paths.defaultSkin, kUnboundSkin);
        plugin->settings.SetSkinFile(plugin->paths.defaultSkin.c_str());
    }
}

TEST_F(AudioPluginSkinGUIFailedSkinTest, AnEditorClosedBeforeTheGUIThreadRunsLeavesNothing)
{
    ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
    gui.Close();
    Platform::Headless::Pump();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(gui.GetSkinChoice().IsRecoveryPending());

    // Closed while a box shows: nothing after it.
    for (const std::string& box : {kDefaultSkinReport, kChooseAnother})
    {
        SCOPED_TRACE(box);
        boxes.clear();
        closingBox = box;
        ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
        Platform::Headless::Pump();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), box);
        EXPECT_FALSE(gui.GetSkinChoice().IsRecoveryPending());
        EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);
    }
    closingBox.clear();
    boxes.clear();

    // Opened again, it reports again.
    ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
    Platform::Headless::Pump();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), kDefaultSkinReport);
}

// A host thread closes the editor, or lets go of its plug-in, while the GUI thread runs the
// recovery (its box shows): the call runs on the GUI thread, which serves it, instead of taking
// the editor's lock on the host thread and then waiting for the recovery to end.
TEST_F(AudioPluginSkinGUIFailedSkinTest, AHostThreadClosingWhileTheRecoveryRunsReturns)
{
    const struct
    {
        const char* name;
        std::function<void()> call;
    } kCases[] = {
        {"Close", [this] { gui.Close(); }},
        {"SetConnections", [this] { gui.SetConnections(nullptr); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        gui.SetConnections(&plugin->connections);
        boxes.clear();
        closingBox = kChooseAnother;
        hostCall = c.call;
        ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
        Platform::Headless::Pump();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), kChooseAnother) << "nothing after the closing";
        EXPECT_FALSE(gui.GetSkinChoice().IsRecoveryPending());
        EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);
    }
    hostCall = nullptr;
}

} // namespace
} // namespace Mirren::Audio::Plugin
