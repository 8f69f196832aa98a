// The colour dialog: each colour tried reported live and once, the chosen colour at the end, the
// initial colour again after a cancel, and the record the chooser receives.
#include "DialogsTestSupport.h"

#include "Mirren/GUI/Dialogs/ColorDialog.h"
#include "Mirren/GUI/Dialogs/ColorDialogCallback.h"

#include "Platform/CommonDialogs.h"

#include <optional>

namespace Mirren::GUI::Dialogs::Testing
{
namespace
{

// Keeps the colours in the order they arrive, repeats included, so the tests can check both the
// order and the filtering.
class CColorRecorder final : public IColorDialogCallback
{
public:
    void OnColor(const Core::CColor& color) override { colors.push_back(color); }

    std::vector<Core::CColor> colors;
};

const Core::CColor kInitial(10, 20, 30);
const Core::CColor kRed(200, 0, 0);
const Core::CColor kGreen(0, 180, 0);
const Core::CColor kBlue(0, 0, 160);
const Core::CColor kBlack(0, 0, 0);

// Only red, green and blue go into the native value; the alpha is dropped.
Platform::ColorRef ToRef(const Core::CColor& color)
{
    return Platform::MakeRgb(color.red, color.green, color.blue);
}

class ColorDialogTest : public CDialogTest
{
protected:
    // The chooser shows the colours through its live preview, then closes with the choice (none:
    // a cancel); what the callback heard while it was open is kept.
    void AnswerColors(std::vector<Core::CColor> tried, std::optional<Core::CColor> chosen)
    {
        Platform::Headless::CDialogResponder responder;
        // The tried colours and the choice are captured by value, because the responder runs
        // later, when AnswerColors has already returned and its parameters are gone.
        responder.color = [this, tried, chosen](const Platform::CColorRequest& request)
        {
            NoteDialogContext();
            requests.push_back(request);
            for (const Core::CColor& color : tried)
                request.preview(ToRef(color));
            // Copied before the answer is returned, so it holds only the live reports. Whatever
            // recorder.colors has beyond it was reported after the chooser closed.
            heardWhileOpen = recorder.colors;
            Platform::CColorAnswer answer;
            if (chosen.has_value())
                answer.chosen = ToRef(*chosen);
            return answer;
        };
        Respond(std::move(responder));
    }

    CColorRecorder recorder;
    std::vector<Core::CColor> heardWhileOpen;
    std::vector<Platform::CColorRequest> requests;
};

TEST_F(ColorDialogTest, TriedColoursThenTheOutcome)
{
    // A preview is reported only when it differs from the last colour, which starts as the initial
    // one. In the second case the previewed initial colour is therefore skipped and red is heard.
    // The choice at the end is reported even if it repeats the last preview, hence red twice. With
    // no initial colour the comparison starts from black, so the first black preview is skipped,
    // and a cancel has nothing to report.
    const struct
    {
        const char* name;
        std::optional<Core::CColor> initial;
        std::vector<Core::CColor> tried;
        std::optional<Core::CColor> chosen;
        std::vector<Core::CColor> heardWhileOpen;
        std::vector<Core::CColor> heard;
    } kCases[] = {
        {"repeats are not reported", kInitial, {kRed, kRed, kInitial, kGreen, kGreen}, kBlue,
            {kRed, kInitial, kGreen}, {kRed, kInitial, kGreen, kBlue}},
        {"the initial colour counts as reported", kInitial, {kInitial, kRed}, kRed, {kRed},
            {kRed, kRed}},
        {"a cancel returns to the initial colour", kInitial, {kRed, kGreen}, std::nullopt,
            {kRed, kGreen}, {kRed, kGreen, kInitial}},
        {"a cancel without previews too", kInitial, {}, std::nullopt, {}, {kInitial}},
        {"no initial colour to return to", std::nullopt, {kRed, kGreen}, std::nullopt,
            {kRed, kGreen}, {kRed, kGreen}},
        {"black stands for no initial colour", std::nullopt, {kBlack, kRed}, kBlack, {kRed},
            {kRed, kBlack}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The recorder belongs to the fixture and is shared by the cases, so each one starts by
        // emptying it.
        recorder.colors.clear();
        AnswerColors(c.tried, c.chosen);
        CColorDialog dialog;
        dialog.SetInitialColor(c.initial.has_value() ? &*c.initial : nullptr);
        EXPECT_EQ(dialog.Run(owner.get(), &recorder), c.chosen.has_value());
        EXPECT_EQ(heardWhileOpen, c.heardWhileOpen);
        EXPECT_EQ(recorder.colors, c.heard);
    }
}

// Two runs of one dialog object, first with an owner and an initial colour, then with neither, so
// the second also shows that nothing lingers from the first.
TEST_F(ColorDialogTest, ChooserReceivesTheOwnerInitialColourAndFlags)
{
    AnswerColors({}, kBlue);
    CColorDialog dialog;
    // The alpha plays no part: the chooser deals in red, green and blue.
    const Core::CColor halfOpaque(10, 20, 30, 128);
    dialog.SetInitialColor(&halfOpaque);
    EXPECT_TRUE(dialog.Run(owner.get(), &recorder));
    // Null takes back the colour set before; the second request then lacks the RgbInit flag.
    dialog.SetInitialColor(nullptr);
    EXPECT_TRUE(dialog.Run(nullptr, &recorder));
    ASSERT_EQ(requests.size(), 2u);
    const std::uint32_t kFlags =
        Platform::Cc::FullOpen | Platform::Cc::EnableHook | Platform::Cc::AnyColor;
    EXPECT_EQ(requests[0].owner, ownerWindow);
    EXPECT_EQ(requests[0].initialColor, ToRef(kInitial));
    EXPECT_EQ(requests[0].flags, kFlags | Platform::Cc::RgbInit);
    EXPECT_EQ(requests[1].owner, Platform::kNoWindow);
    EXPECT_EQ(requests[1].flags, kFlags);
    // The per-monitor context holds only while the chooser is open. The next line checks that the
    // thread is back in the context SetUp gave it.
    EXPECT_EQ(dialogContext, Platform::DpiContext::PerMonitorAwareV2);
    EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::SystemAware);
    // Blue is reported in both runs, so the choice of one run does not silence the same choice in
    // the next.
    EXPECT_EQ(recorder.colors, std::vector<Core::CColor>({kBlue, kBlue}));
}

TEST_F(ColorDialogTest, ColoursTheChooserReportsAsItClosesComeBeforeTheOutcome)
{
    Platform::Headless::CDialogResponder responder;
    responder.color = [](const Platform::CColorRequest&)
    {
        Platform::CColorAnswer answer;
        // These colours arrive with the answer and not through preview, yet the same filter
        // applies: the second red is dropped. The answer names no chosen colour, so it counts as a
        // cancel and the initial colour follows last.
        answer.tried = {ToRef(kRed), ToRef(kRed), ToRef(kGreen)};
        return answer;
    };
    Respond(std::move(responder));
    CColorDialog dialog;
    dialog.SetInitialColor(&kInitial);
    EXPECT_FALSE(dialog.Run(owner.get(), &recorder));
    EXPECT_EQ(recorder.colors, std::vector<Core::CColor>({kRed, kGreen, kInitial}));
}

// With nobody to report to, Run returns false before it opens anything.
TEST_F(ColorDialogTest, NullCallbackShowsNoChooser)
{
    // Without a responder, a chooser shown would fail the test.
    CColorDialog dialog;
    dialog.SetInitialColor(&kInitial);
    EXPECT_FALSE(dialog.Run(owner.get(), nullptr));
}

} // namespace
} // namespace Mirren::GUI::Dialogs::Testing
