// "CopyObject" and "PasteObject" on the system clipboard: what a copy leaves there, the paste's
// enabled parameter following the clipboard on the model's timer, and a failed paste's box.
#include "ObjectActionsTestSupport.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/System/ClipboardSystemForms.h"

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// p and q share one data type while s is of another, so an entry copied from p can be tried on a
// target of its own kind and on one of a different kind.
constexpr const char* kClipboardObjects =
    "  <PARAM id=\"p\" min=\"0\" max=\"10\" default=\"2\"/>\n"
    "  <PARAM id=\"q\" min=\"0\" max=\"10\" default=\"1\"/>\n"
    "  <STRING id=\"s\" default=\"hello\"/>\n";

constexpr const char* kPasteErrorBox = "Paste Error|Could not paste data from clipboard.";

class ObjectClipboardActionsTest : public CObjectActionTest
{
protected:
    void Build(const std::string& actions)
    {
        model = BuildObjectModel(std::string(kClipboardObjects) + actions);
    }

    std::unique_ptr<CGuiActionModel> model;
};

TEST_F(ObjectClipboardActionsTest, CopyingAStringAsTextReplacesTheClipboard)
{
    Build("  <ACTION id=\"copy\" type=\"CopyObject\" object_id=\"s\""
          " applicative_type=\"system::text\"/>\n");
    ASSERT_TRUE(model->isParsed);
    System::IClipboard& clipboard = *System::GetSystemClipboard();
    // An unrelated format is put there first. It has to be gone after the copy, which shows that
    // copying replaces the contents and does not add to them.
    ASSERT_TRUE(clipboard.SetData("x", 1, "some other format"));
    model->Run("copy");
    EXPECT_FALSE(clipboard.HasFormat("some other format"));
    Core::CCharString text;
    ASSERT_TRUE(Win32::GetUnicodeText(clipboard, text));
    EXPECT_STREQ(text.c_str(), "hello");
}

TEST_F(ObjectClipboardActionsTest, ThePastesEnabledParameterFollowsTheClipboardOnItsTimer)
{
    // All three actions use the applicative type "x", so the kind of the target object is the only
    // thing that can tell the two pastes apart.
    Build("  <ACTION id=\"copy\" type=\"CopyObject\" object_id=\"p\" applicative_type=\"x\"/>\n"
          "  <ACTION id=\"pasteParam\" type=\"PasteObject\" object_id=\"q\""
          " applicative_type=\"x\"/>\n"
          "  <ACTION id=\"pasteString\" type=\"PasteObject\" object_id=\"s\""
          " applicative_type=\"x\"/>\n");
    ASSERT_TRUE(model->isParsed) << ::testing::PrintToString(model->Messages());
    DataModel::ParamObject& paramEnabled = model->Param("pasteParam.enabled");
    DataModel::ParamObject& stringEnabled = model->Param("pasteString.enabled");
    EXPECT_EQ(paramEnabled.GetValue(), 0) << "nothing to paste at bind";
    // One timer for each paste action; the copy action needs none.
    EXPECT_EQ(model->timers.timers.size(), 2u);
    for (const auto& [command, periodMs] : model->timers.timers)
        EXPECT_EQ(periodMs, 500);

    model->Param("p").SetValue(6);
    model->Run("copy");
    // The clipboard is polled, so the enabled parameters are read only after a tick.
    model->timers.TickAll();
    EXPECT_EQ(paramEnabled.GetValue(), 1);
    // The entry came from a parameter, so the string's paste stays disabled although the
    // applicative type matches.
    EXPECT_EQ(stringEnabled.GetValue(), 0);

    model->Run("pasteParam");
    EXPECT_EQ(model->Param("q").GetValue(), 6);
    EXPECT_TRUE(boxes.empty());

    (void)System::GetSystemClipboard()->Clear();
    model->timers.TickAll();
    EXPECT_EQ(paramEnabled.GetValue(), 0);
    // Pasting what is no longer there, with the control left enabled.
    paramEnabled.SetValue(1);
    // No tick runs after the parameter is forced to 1, so the action meets an empty clipboard. It
    // must show the box and leave q at the 6 pasted before.
    model->Run("pasteParam");
    EXPECT_EQ(boxes, std::vector<std::string>{kPasteErrorBox});
    EXPECT_EQ(model->Param("q").GetValue(), 6);

    model->model.Clear();
    EXPECT_TRUE(model->timers.timers.empty()) << "unbinding removes the timers";
}

// The model's objects as an action bound outside a skin sees them, "alive" left out.
class CPasteTestConnector final : public IAppModelConnect
{
public:
    explicit CPasteTestConnector(CGuiActionModel& model) : model(model) {}
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        // Hiding this one object makes the bind incomplete while everything else the action asks
        // for is still found.
        return std::string(id) == "alive" ? nullptr : ObjectOf(model, id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &model.invoker; }
    System::ITimerProvider* GetTimerProvider() override { return &model.timers; }

private:
    CGuiActionModel& model;
};

TEST_F(ObjectClipboardActionsTest, APasteWithoutIdOrAliveKeepsNoTimerLogsAndStillPastes)
{
    Build("");
    ASSERT_TRUE(model->isParsed);
    ASSERT_TRUE(Win32::SetUnicodeText(*System::GetSystemClipboard(), "pasted"));
    Containers::CNamedAttributes attributes;
    attributes.SetValue("object_id", "s");
    attributes.SetValue("applicative_type", "system::text");
    CPasteObjectActionFactory factory;
    // The factory hands over a new action, which the caller owns.
    const std::unique_ptr<ICustomAction> action(factory.CreateAction(attributes));
    CoreUtilities::CMemMessageLog log;
    (void)action->SwapStoredPointer(&log);
    CPasteTestConnector connector(*model);
    // A false result does not make the action unusable: the target "s" is bound all the same, and
    // the paste below works.
    EXPECT_FALSE(action->Bind(&connector));
    // The attributes hold no id, so there is no enabled parameter to look for. Its absence is not
    // logged as a problem; only "alive" is.
    EXPECT_EQ(ModelActions::Testing::LoggedProblems(log),
              std::vector<std::string>{"0|alive: Unknown identifier (object does not exist)."});
    EXPECT_TRUE(model->timers.timers.empty());
    action->Execute();
    EXPECT_STREQ(model->String("s").GetValue(), "pasted");
    EXPECT_TRUE(boxes.empty());
    // The log and the connector are declared after the action and are destroyed before it, so it
    // is unbound here while both still exist.
    action->Unbind();
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing
