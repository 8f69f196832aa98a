// The colour dialog action: the parameters' colour as the chooser's initial bytes, every colour
// tried written into the parameters inside one gesture bracketed by the GUI capture, the initial
// colour back after a cancel, and a run asked for while the chooser is open ignored.
#include "GUIActionsTestSupport.h"

#include "Platform/GdiTypes.h"


namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// A colour byte as the action writes it: n/255 in single precision.
double ColorByteValue(int byte)
{
    // The division stays in float and is widened afterwards, because the tests compare exactly: 51
    // gives the double nearest to nothing but float 0.2, which differs from the double 0.2 in its
    // later digits.
    return static_cast<double>(static_cast<float>(byte) / 255.0f);
}

class LaunchColorDialogActionTest : public CGuiActionTest
{
protected:
    // The range from -1 to 2 lets a parameter hold values no colour byte can express, so a test
    // can see the action clamp them. The action gets only the prefix "c" and finds its parameters
    // as c.r, c.g and c.b.
    void Build(const std::string& red, const std::string& green, const std::string& blue)
    {
        model = std::make_unique<CGuiActionModel>(WriteModelFile(
            temp, "  <PARAM id=\"c.r\" min=\"-1\" max=\"2\" default=\"" + red + "\"/>\n"
                  "  <PARAM id=\"c.g\" min=\"-1\" max=\"2\" default=\"" + green + "\"/>\n"
                  "  <PARAM id=\"c.b\" min=\"-1\" max=\"2\" default=\"" + blue + "\"/>\n"
                  "  <ACTION id=\"pick\" type=\"DisplayColorDialog\" color_id=\"c\"/>\n"));
        ASSERT_TRUE(model->isParsed);
        // Listening starts after the model is built and holds its defaults, so the journal shows
        // only what a run of the action does.
        for (const char* id : {"c.r", "c.g", "c.b"})
            model->JournalParam(id);
        model->JournalGuiCapture();
    }

    // The chooser tries the colours through its live preview, then closes with the choice (none:
    // a cancel).
    void AnswerColors(std::vector<Platform::ColorRef> tried,
                      std::optional<Platform::ColorRef> chosen,
                      std::function<void()> whileOpen = {})
    {
        // The lambda copies its arguments because it is called later, when the action opens the
        // chooser and this function has long returned.
        Platform::Headless::CDialogResponder responder;
        responder.color = [this, tried, chosen, whileOpen](const Platform::CColorRequest& request)
        {
            requests.push_back(request.initialColor);
            for (Platform::ColorRef color : tried)
                request.preview(color);
            // This runs with the action's own Run still on the stack, which is how a test asks for
            // a second run while the chooser is open.
            if (whileOpen)
                whileOpen();
            Platform::CColorAnswer answer;
            answer.chosen = chosen;
            return answer;
        };
        Platform::Headless::SetDialogResponder(std::move(responder));
    }

    // One journal line for each channel, in the order red, green, blue, which is the order the
    // action has to write them in.
    [[nodiscard]] std::vector<std::string> ColorWrites(int red, int green, int blue) const
    {
        return {"c.r = " + FormatJournalValue(ColorByteValue(red)),
                "c.g = " + FormatJournalValue(ColorByteValue(green)),
                "c.b = " + FormatJournalValue(ColorByteValue(blue))};
    }

    std::unique_ptr<CGuiActionModel> model;
    std::vector<Platform::ColorRef> requests;
};

TEST_F(LaunchColorDialogActionTest, PreviewsAndTheChoiceAreWrittenInsideTheGestureInOrder)
{
    Build("0.2", "0.4", "0.6");
    AnswerColors({Platform::MakeRgb(10, 20, 30), Platform::MakeRgb(1, 2, 3)},
                 Platform::MakeRgb(40, 50, 60));
    model->Run("pick");

    ASSERT_EQ(requests.size(), 1u);
    // The initial colour is each value times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    EXPECT_EQ(requests[0], Platform::MakeRgb(51, 102, 153));
    std::vector<std::string> expected = {"gui begin", "c.r begin", "c.g begin", "c.b begin"};
    // Two previews and then the choice, each writing three channels, make nine value lines between
    // the four begin lines and the four end lines. The GUI capture encloses the parameters'
    // gestures: it begins before the first and ends after the last.
    for (const auto& bytes : {std::vector<int>{10, 20, 30}, {1, 2, 3}, {40, 50, 60}})
        for (const std::string& line : ColorWrites(bytes[0], bytes[1], bytes[2]))
            expected.push_back(line);
    for (const char* line : {"c.r end", "c.g end", "c.b end", "gui end"})
        expected.emplace_back(line);
    EXPECT_EQ(model->journal, expected);
    EXPECT_EQ(model->Param("c.b").GetValue(), ColorByteValue(60));
    EXPECT_FALSE(model->guiCapture.IsCaptured());
}

TEST_F(LaunchColorDialogActionTest, ACancelPutsTheInitialColourBackQuantisedAndClamped)
{
    // 0.5 lies at 127.5 and rounds up to byte 128, while 1.2 and -0.1 lie outside the colour range
    // and are clamped to 255 and 0.
    Build("0.5", "1.2", "-0.1");
    AnswerColors({Platform::MakeRgb(10, 20, 30)}, std::nullopt);
    model->Run("pick");

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], Platform::MakeRgb(128, 255, 0));
    // The cancel restores the colour from the bytes the chooser was given, not the parameters'
    // earlier values: red comes back as 128/255, about 0.502, instead of 0.5, and green as 1
    // instead of 1.2.
    EXPECT_EQ(model->Param("c.r").GetValue(), ColorByteValue(128));
    EXPECT_EQ(model->Param("c.g").GetValue(), 1.0);
    EXPECT_EQ(model->Param("c.b").GetValue(), 0.0);
    EXPECT_EQ(model->journal.back(), "gui end");
}

TEST_F(LaunchColorDialogActionTest, ARunAskedForWhileTheChooserIsOpenReturnsAtOnce)
{
    Build("0", "0", "0");
    // The nested run meets the same responder, so if the action did not ignore it, each chooser
    // would open another without end.
    AnswerColors({}, Platform::MakeRgb(255, 0, 0), [this] { model->Run("pick"); });
    model->Run("pick");

    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(model->Param("c.r").GetValue(), 1.0);
    // The flag is down again: the next run shows the chooser.
    model->Run("pick");
    // The responder asks for a nested run this time too, so a count of exactly two shows that one
    // was ignored as well.
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(LaunchColorDialogActionTest, WithoutItsThreeParametersTheActionShowsNothing)
{
    // Without a color_id only the build's own message appears. In the second case c.r is valid and
    // stays unmentioned, while the mistyped c.g and the absent c.b are each reported, so the first
    // failure does not end the lookup.
    const struct
    {
        std::string content;
        std::vector<std::string> messages;
    } cases[] = {
        {"  <ACTION id=\"pick\" type=\"DisplayColorDialog\"/>\n", {kBindFailedBuildMessage}},
        {"  <PARAM id=\"c.r\"/>\n  <STRING id=\"c.g\"/>\n"
         "  <ACTION id=\"pick\" type=\"DisplayColorDialog\" color_id=\"c\"/>\n",
         {"0|c.g: Unknown writable param identifier (wrong object type).",
          "0|c.b: Unknown identifier (object does not exist).", kBindFailedBuildMessage}},
    };
    for (const auto& c : cases)
    {
        // The parse result is not asserted here, since the failed Bind is the point; the action
        // still exists in the model and can be run.
        CGuiActionModel built(WriteModelFile(temp, c.content));
        built.JournalGuiCapture();
        // An unscripted chooser would fail the test.
        built.Run("pick");
        // Not even the GUI capture may begin when the action has no colour to edit.
        EXPECT_TRUE(built.journal.empty()) << c.content;
        EXPECT_EQ(built.Messages(), c.messages) << c.content;
    }
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing
