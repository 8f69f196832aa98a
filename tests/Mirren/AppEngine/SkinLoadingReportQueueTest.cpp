// The loading reports of a skin widget wait for the GUI thread: a load with errors returns
// without a box, the report file is written by then, and the box (the text the report always had,
// over the widget's top-level window) opens when the thread next handles its messages. The
// reports of the skins inside (sub-skins, collection items) wait the same way, over no window.
// A widget whose window goes, or whose owner cancels, leaves no box behind.
#include "Mirren/AppEngine/SkinLoadingReportQueue.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageBox.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// A frameless top-level window for the skin widget.
class CReportQueueTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_ReportQueueTestClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SkinLoadingReportQueueTest : public ::testing::Test
{
protected:
    SkinLoadingReportQueueTest()
    {
        Platform::Headless::Reset();
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request);
            return 1;
        };
        Platform::Headless::SetDialogResponder(responder);
        folder = std::filesystem::temp_directory_path() /
                 ("corvex-report-queue-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        window.SetPosition({10, 10});
        window.SetSize({200, 150});
    }
    ~SkinLoadingReportQueueTest() override
    {
        widget.Close();
        window.Destroy();
        Platform::Headless::Reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    bool Show() { return window.Create(Platform::kNoWindow) && widget.CreateInWindow(&window); }

    std::filesystem::path folder;
    std::vector<Platform::CMessageBoxRequest> boxes;
    CGUISkinWidget widget;
    CReportQueueTestWindow window;
};

TEST_F(SkinLoadingReportQueueTest, AFailedLoadReturnsBeforeItsBoxWhichOpensOverTheTopWindow)
{
    ASSERT_TRUE(Show());
    const std::filesystem::path report = folder / "report.txt";
    const std::string skin = Write("broken.xml", "<SKIN log_file_path='" + report.string() +
                                                     "'><PARAM_TEXT param_id='none'/></SKIN>");
    EXPECT_FALSE(widget.LoadFile(skin.c_str(), 1.0));
    EXPECT_TRUE(boxes.empty()) << "no box inside the load";
    const std::string error = "none: Unknown identifier (object does not exist).";
    const std::string file = ReadText(report);
    EXPECT_EQ(file.rfind("There were errors while loading broken.xml:\n", 0), 0u) << file;
    EXPECT_NE(file.find("\n" + error + "\n"), std::string::npos) << file;

    Platform::Headless::Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "TAVML Loading Error");
    EXPECT_EQ(boxes[0].flags & Platform::Mb::IconMask, Platform::Mb::IconError);
    EXPECT_EQ(boxes[0].text, "There were errors while loading broken.xml:\n- error: " + error +
                                 "\n- error: Fatal error: skin loading failed");
    EXPECT_EQ(boxes[0].owner, window.GetNativeHandle());
    Platform::Headless::Pump();
    EXPECT_EQ(boxes.size(), 1u) << "each box opens once";
}

TEST_F(SkinLoadingReportQueueTest, NoBoxOpensOnceTheWindowIsGoneOrTheOwnerCancelled)
{
    const struct
    {
        const char* name;
        bool isShown;
        std::function<void()> close;
    } kCases[] = {
        {"the widget's window goes", true, [this] { window.Destroy(); }},
        {"the owner cancels, no window", false, [this] { widget.GetLoadingReports().Cancel(); }},
    };
    const std::string skin = Write("broken.xml", "<SKIN><");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.isShown)
        {
            ASSERT_TRUE(Show());
        }
        EXPECT_FALSE(widget.LoadFile(skin.c_str(), 1.0));
        c.close();
        Platform::Headless::Pump();
        EXPECT_TRUE(boxes.empty());
    }
    // A cancel drops only the boxes posted before it.
    EXPECT_FALSE(widget.LoadFile(skin.c_str(), 1.0));
    Platform::Headless::Pump();
    EXPECT_EQ(boxes.size(), 1u);
}

// What a box shows first, and whether it stands over the widget's top-level window.
std::string DescribeBox(const Platform::CMessageBoxRequest& box, Platform::WindowHandle top)
{
    return box.text.substr(0, box.text.find('\n')) + (box.owner == top ? " (over the top)" : "") +
           (box.owner == Platform::kNoWindow ? " (over none)" : "");
}

TEST_F(SkinLoadingReportQueueTest, TheReportsOfSkinsInsideWaitTooAndStandOverNoWindow)
{
    ASSERT_TRUE(Show());
    Write("unbound.xml", "<SKIN><PARAM_TEXT param_id='none'/></SKIN>");
    const struct
    {
        const char* name;
        const char* content;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"a sub-skin",
         "<TAVML_WIDGET src='unbound.xml'/>",
         {"There were errors while loading unbound.xml: (over none)",
          "There were errors while loading main.xml: (over the top)"}},
        {"a collection item",
         "<COLLECTION id='items' count='1'><PARAM_TEXT param_id='none'/></COLLECTION>",
         {"There were errors while loading the skin: (over none)",
          "There were errors while loading main.xml: (over the top)"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string skin = Write("main.xml", std::string("<SKIN>") + c.content + "</SKIN>");
        EXPECT_FALSE(widget.LoadFile(skin.c_str(), 1.0));
        EXPECT_TRUE(boxes.empty()) << "no box inside the enclosing load";
        Platform::Headless::Pump();
        std::vector<std::string> shown;
        for (const Platform::CMessageBoxRequest& box : boxes)
            shown.push_back(DescribeBox(box, window.GetNativeHandle()));
        EXPECT_EQ(shown, c.boxes);
    }
}

// A skin tree that no widget hosts has no queue: its report shows at once, as it always did.
TEST_F(SkinLoadingReportQueueTest, AnUnhostedSkinTreeShowsItsReportAtOnce)
{
    CoreUtilities::CMemMessageLog log;
    log.Log(0, "bad thing", 0);
    PostSkinLoadingReport(nullptr, log, true, false, "inner.xml");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There were errors while loading inner.xml:\n- error: bad thing");
}

} // namespace
} // namespace Mirren::AppEngine
