// Sequence read from model files: the listed actions run in order, an empty entry is reported at
// bind and skipped, and a missing list refuses the action.
#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

// The ids of the journal actions run so far, in order.
std::vector<std::string>& SequenceJournal()
{
    // Actions are made by the model through the factory, so the test holds no pointer to them, and
    // a shared journal is how they report back. It lives as long as the process, so the fixture
    // must empty it before each test.
    static std::vector<std::string> journal;
    return journal;
}

// Writes its "id" into the journal when run.
class CJournalAction final : public CBaseCustomAction
{
public:
    // An attribute that is absent may arrive as null, and building a std::string from null is
    // undefined.
    explicit CJournalAction(const char* id) : id(id != nullptr ? id : "") {}
    // Binding always succeeds, so a failed bind in these tests comes from the Sequence action and
    // not from its entries.
    bool Bind(IAppModelConnect*) override { return true; }
    void Unbind() override {}
    void Execute() override { SequenceJournal().push_back(id); }

private:
    std::string id;
};

class CJournalActionFactory final : public CBaseCustomActionFactory
{
public:
    // The factory has no state, so a new instance is a full clone.
    ICustomActionFactory* Clone() const override { return new CJournalActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CJournalAction(attributes.GetValue("id"));
    }
};

ICustomActionFactory* MakeJournalFactory()
{
    return new CJournalActionFactory();
}

class SequenceActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.Path().empty());
        // Without this, entries from an earlier test would stand before the ones compared.
        SequenceJournal().clear();
    }

    CTempFolder temp;
    // Members are built before SetUp and the test body, so the type "Journal" is known by the time
    // a model file that uses it is loaded.
    const CModelActionRegistration journal{"Journal", &MakeJournalFactory};
};

// The list "b;;a;b" splits into b, an empty entry, a and b. The empty one is reported with nothing
// in front of the colon and then left out, so b, a, b remain. The second b shows that an action
// may be listed more than once.
TEST_F(SequenceActionTest, AnEmptyEntryIsReportedAtBindAndTheOthersRunInOrder)
{
    CActionModel model(WriteModelFile(temp, "  <ACTION id=\"a\" type=\"Journal\"/>\n"
                                            "  <ACTION id=\"b\" type=\"Journal\"/>\n"
                                            "  <ACTION id=\"both\" type=\"Sequence\" "
                                            "action_ids=\"b;;a;b\"/>\n"));
    // A failed bind fails the model's linking step; the actions that were made still run.
    EXPECT_FALSE(model.isParsed);
    EXPECT_EQ(model.Messages(),
              (std::vector<std::string>{"0|: Unknown identifier (object does not exist).",
                                        "0|Fatal error: model parsing failed"}));
    model.Run("both");
    EXPECT_EQ(SequenceJournal(), (std::vector<std::string>{"b", "a", "b"}));
}

// The id p does exist but belongs to a parameter, so the message speaks of a wrong object type and
// not of an unknown identifier. The entry after it still runs.
TEST_F(SequenceActionTest, AnEntryNamingNoActionIsReportedAndSkipped)
{
    CActionModel model(WriteModelFile(temp, "  <ACTION id=\"a\" type=\"Journal\"/>\n"
                                            "  <PARAM id=\"p\"/>\n"
                                            "  <ACTION id=\"seq\" type=\"Sequence\" "
                                            "action_ids=\"p;a\"/>\n"));
    EXPECT_EQ(model.Messages(),
              (std::vector<std::string>{"0|p: Unknown action identifier (wrong object type).",
                                        "0|Fatal error: model parsing failed"}));
    model.Run("seq");
    EXPECT_EQ(SequenceJournal(), std::vector<std::string>{"a"});
}

// An absent attribute and an empty one must be refused alike. The refusal comes at creation,
// earlier than the bind errors above, so no action exists afterwards.
TEST_F(SequenceActionTest, AMissingOrEmptyListRefusesTheAction)
{
    for (const char* attribute : {"", " action_ids=\"\""})
    {
        SCOPED_TRACE(attribute);
        // The std::string wrapper is needed because two plain character pointers can't be joined
        // with +.
        CActionModel model(WriteModelFile(
            temp, std::string("  <ACTION id=\"seq\" type=\"Sequence\"") + attribute + "/>\n"));
        const std::vector<std::string> messages = model.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "0|cannot create action: action_ids attribute should be a "
                                    "valid list of actions identifiers");
        // A failed bind would leave the action in the model; here the lookup must find nothing.
        EXPECT_EQ(model.Find<DataModel::Objects::IConstAction>("seq"), nullptr);
    }
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing
