// The skin loading report: logs against the box the headless desktop records (caption, icon,
// text) and against the report file.
#include "Mirren/AppEngine/SkinLoadingReport.h"

#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageBox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace SkinLoadingReportTestDetail
{

// n messages of a severity, "<word> <i>".
void LogMany(CoreUtilities::CMemMessageLog& log, int32_t type, int count, const char* word)
{
    // Numbering starts at 0, so each message differs and a test can check order as well as number:
    // three of "e" give "e 0", "e 1", "e 2".
    for (int index = 0; index < count; ++index)
        log.Log(type, (std::string(word) + " " + std::to_string(index)).c_str(), 0);
}

// The listing lines of a box text: "- ..." lines, each after a line feed.
std::string Listing(std::initializer_list<const char*> lines)
{
    std::string text;
    // The line feed leads each entry and none trails, so the result joins straight onto a heading
    // ending in a colon; an empty list adds nothing.
    for (const char* line : lines)
        text += std::string("\n- ") + line;
    return text;
}

} // namespace SkinLoadingReportTestDetail

using namespace SkinLoadingReportTestDetail;

// The log is a member shared by all calls within a test, and the report functions may append a
// success message to it, so the order of calls in a test affects what later calls show.
class SkinLoadingReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        Platform::Headless::CDialogResponder responder;
        // The responder captures this fixture by address, so no box may be requested through it
        // once the fixture is gone.
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request);
            return 1;
        };
        Platform::Headless::SetDialogResponder(responder);
        // mkstemp fills in the pattern in place, hence a writable array. It also creates the file,
        // and only the name is kept, since the report is written and read by path.
        char pattern[] = "/tmp/skin-report-XXXXXX";
        const int descriptor = mkstemp(pattern);
        ASSERT_GE(descriptor, 0);
        close(descriptor);
        reportPath = pattern;
    }
    void TearDown() override
    {
        std::remove(reportPath.c_str());
        Platform::Headless::Reset();
    }

    // A file that cannot be opened reads as an empty string, just like an empty report.
    [[nodiscard]] std::string ReadReport() const
    {
        std::ifstream file(reportPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Counts the success messages the report functions themselves added to the log: information
    // entries (type 2) with exactly that text.
    [[nodiscard]] int SuccessCount() const
    {
        int count = 0;
        for (const auto& entry : log.GetEntries())
            count += entry.type == 2 && entry.message == kSkinLoadingSuccessful ? 1 : 0;
        return count;
    }

    CoreUtilities::CMemMessageLog log;
    std::vector<Platform::CMessageBoxRequest> boxes;
    std::string reportPath;
};

// The first flag admits warnings and the second information; errors are listed under either
// setting. The heading keeps only the last part of the path, or says "the skin" when the path is
// empty.
TEST_F(SkinLoadingReportTest, OneErrorIsListedWhateverTheFlags)
{
    log.Log(0, "bad thing", 0);
    log.Log(1, "odd thing", 0);
    for (const bool showOthers : {false, true})
    {
        boxes.clear();
        ShowSkinLoadingReport(log, Platform::kNoWindow, false, showOthers, "/skins/skin.xml");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "TAVML Loading Error");
        EXPECT_EQ(boxes[0].flags & Platform::Mb::IconMask, Platform::Mb::IconError);
        EXPECT_EQ(boxes[0].text,
                  "There were errors while loading skin.xml:" + Listing({"error: bad thing"}));
    }
    boxes.clear();
    ShowSkinLoadingReport(log, Platform::kNoWindow, true, false, "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There were errors while loading the skin:" +
                                 Listing({"error: bad thing", "warning: odd thing"}));
    EXPECT_EQ(SuccessCount(), 0);
}

TEST_F(SkinLoadingReportTest, TheListingStopsAtOneHundredMessages)
{
    struct CCase
    {
        int errors;
        int hiddenInformation;
        bool isCut;
    };
    // One hundred errors alone fit, but one more message brings the closing notice even when it is
    // hidden information. With 99 errors and one hidden message the total is 100, so 99 lines
    // appear and no notice.
    for (const CCase& c :
         {CCase{150, 0, true}, CCase{100, 0, false}, CCase{100, 1, true}, CCase{99, 1, false}})
    {
        // A fresh log for each case, as the fixture's would carry messages over. Errors go in
        // first, so the hidden message comes last.
        CoreUtilities::CMemMessageLog many;
        LogMany(many, 0, c.errors, "e");
        LogMany(many, 2, c.hiddenInformation, "i");
        const CSkinLoadingReportBox box = ComposeSkinLoadingReport(many, true, false, "a.xml");
        const std::string text(box.text.c_str());
        size_t lines = 0;
        // Restarting one past each match moves on to the next entry; the closing notice has no
        // dash after its line feed and is not counted.
        for (size_t at = text.find("\n- "); at != std::string::npos; at = text.find("\n- ", at + 1))
            ++lines;
        const std::string tail = "\nToo many messages emitted, stopping now.";
        EXPECT_EQ(lines, static_cast<size_t>(std::min(c.errors, 100))) << c.errors;
        // The size check comes first because the unsigned subtraction would wrap around on a text
        // shorter than the notice.
        EXPECT_EQ(text.size() >= tail.size() &&
                      text.compare(text.size() - tail.size(), tail.size(), tail) == 0,
                  c.isCut)
            << c.errors << " errors, " << c.hiddenInformation << " information";
    }
}

TEST_F(SkinLoadingReportTest, WarningsAndInformationBoxes)
{
    log.Log(1, "careful", 0);
    log.Log(2, "note", 0);
    // Backslashes separate path parts too, so "x\\y\\s.xml" is shown as s.xml.
    ShowSkinLoadingReport(log, Platform::kNoWindow, true, true, "x\\y\\s.xml");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "TAVML Warning");
    EXPECT_EQ(boxes[0].flags & Platform::Mb::IconMask, Platform::Mb::IconWarning);
    EXPECT_EQ(boxes[0].text, "There were warnings while loading s.xml:" +
                                 Listing({"warning: careful", "info: note"}));
    EXPECT_EQ(SuccessCount(), 0);

    boxes.clear();
    // With the warning hidden, the load counts as successful: no box opens, yet the success
    // message is still added to the log.
    ShowSkinLoadingReport(log, Platform::kNoWindow, false, false, "s.xml");
    EXPECT_TRUE(boxes.empty()) << "warnings not shown, no information shown";
    EXPECT_EQ(SuccessCount(), 1);

    ShowSkinLoadingReport(log, Platform::kNoWindow, false, true, "s.xml");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "TAVML Info");
    EXPECT_EQ(boxes[0].flags & Platform::Mb::IconMask, Platform::Mb::IconInformation);
    // The first success message is left from the silent call before, the second comes from this
    // one. Entries carry no severity prefix here, unlike in the warning box.
    EXPECT_EQ(boxes[0].text, "Information logged while loading s.xml:" +
                                 Listing({"note", kSkinLoadingSuccessful, kSkinLoadingSuccessful}));
}

TEST_F(SkinLoadingReportTest, BoxThenFileAddTheSuccessTwice)
{
    log.Log(2, "loaded fonts", 0);
    ShowSkinLoadingReport(log, Platform::kNoWindow, true, true, "s.xml");
    WriteSkinLoadingReport(log, reportPath.c_str(), true, true, "s.xml");
    EXPECT_EQ(SuccessCount(), 2);
    // The file repeats the message the box call left in the log and then its own. With information
    // alone it has no heading.
    EXPECT_EQ(ReadReport(), std::string("loaded fonts\n") + kSkinLoadingSuccessful + "\n" +
                                kSkinLoadingSuccessful + "\n");
}

// Neither the flags nor the box's limit of one hundred applies to the file: all 122 messages
// follow the heading in log order, without prefixes.
TEST_F(SkinLoadingReportTest, TheFileOfALogWithErrorsListsEveryMessage)
{
    log.Log(2, "first", 0);
    LogMany(log, 0, 120, "e");
    log.Log(1, "last", 0);
    WriteSkinLoadingReport(log, reportPath.c_str(), false, false, "");
    std::string expected = "There were errors while loading the TAVML file:\nfirst\n";
    for (int index = 0; index < 120; ++index)
        expected += "e " + std::to_string(index) + "\n";
    expected += "last\n";
    EXPECT_EQ(ReadReport(), expected);
    EXPECT_EQ(SuccessCount(), 0);
}

TEST_F(SkinLoadingReportTest, TheFileOfWarningsIgnoresTheInformationFlag)
{
    log.Log(2, "info", 0);
    log.Log(1, "warn", 0);
    WriteSkinLoadingReport(log, reportPath.c_str(), true, false, "dir/s.xml");
    // The information line stays although its flag is off, and no success message follows because
    // the warning is shown.
    EXPECT_EQ(ReadReport(), "There were warnings while loading s.xml:\ninfo\nwarn\n");
}

TEST_F(SkinLoadingReportTest, AnUnopenableFileGetsNothing)
{
    log.Log(0, "bad", 0);
    // The temporary file's name with a suffix serves as a folder that does not exist, so opening
    // the report fails. The log must keep its single entry.
    const std::string missing = reportPath + "-missing/report.txt";
    WriteSkinLoadingReport(log, missing.c_str(), true, true, "s.xml");
    std::ifstream file(missing);
    EXPECT_FALSE(file.good());
    EXPECT_EQ(log.GetEntries().size(), 1u);
}

} // namespace Mirren::AppEngine
