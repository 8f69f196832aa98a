// Named model values found by kind: each lookup answers only objects of its own kind and names
// the failure in the log.
#include "Mirren/DataModel/ModelObjectLookup.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

// A parameter published as a dynamic object under its writable and read-only faces.
class CParamEntry final : public Runtime::IDynamicObject
{
public:
    // Both overloads must give the same answer, so this one casts const away and forwards to the
    // writable overload instead of keeping a second list of faces.
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CParamEntry*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The faces listed here decide which lookups can succeed. With both listed,
        // FindParamObject and FindConstParamObject each resolve to param, while a string lookup
        // gets null.
        return Runtime::AnswerInterface<ParamObject, ConstParamObject>(param, id);
    }

    Objects::CCaptureParam param;
};

// A string published under its writable face only.
class CStringEntry final : public Runtime::IDynamicObject
{
public:
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CStringEntry*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return Runtime::AnswerInterface<StringObject>(text, id);
    }

    Objects::CCaptureString text{"hello"};
};

class CRecordingLog final : public Core::IMessageLog
{
public:
    // Copies the text, so an entry stays readable after the caller's buffer is gone. The two
    // integers are dropped because the tests compare message text alone.
    void Log(int32_t, const char* message, uint32_t) override { messages.emplace_back(message); }

    std::vector<std::string> messages;
};

// Registers both entries with false, which leaves them owned by the fixture and not by the
// dictionary. They are declared before the dictionary and so are destroyed after it.
class ModelObjectLookupTest : public ::testing::Test
{
protected:
    ModelObjectLookupTest()
    {
        EXPECT_TRUE(dictionary.AddObject("gain", &gain, false));
        EXPECT_TRUE(dictionary.AddObject("title", &title, false));
    }

    CParamEntry gain;
    CStringEntry title;
    Runtime::CDynamicObjectsDictionary dictionary;
    CRecordingLog log;
};

TEST_F(ModelObjectLookupTest, EachKindFindsItsOwnObjects)
{
    // The casts matter: a face may sit at a different address than the whole object, and the
    // lookup returns the face.
    EXPECT_EQ(FindParamObject(dictionary, "gain", &log, "param"),
              static_cast<ParamObject*>(&gain.param));
    EXPECT_EQ(FindConstParamObject(dictionary, "gain", &log, "param"),
              static_cast<ConstParamObject*>(&gain.param));
    EXPECT_EQ(FindStringObject(dictionary, "title", &log, "string"),
              static_cast<StringObject*>(&title.text));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ModelObjectLookupTest, WrongKindsAndMissingNamesAreNamedInTheLog)
{
    // The last argument is the word that appears in the message, as in "Unknown string
    // identifier". These calls run in the order of the expected list below.
    EXPECT_EQ(FindStringObject(dictionary, "gain", &log, "string"), nullptr);
    EXPECT_EQ(FindParamObject(dictionary, "title", &log, "param"), nullptr);
    EXPECT_EQ(FindCustomPropertyObject(dictionary, "gain", &log, "property"), nullptr);
    // No entry is called "volume", so the message reports a nonexistent object and leaves out the
    // kind.
    EXPECT_EQ(FindConstParamObject(dictionary, "volume", &log, "param"), nullptr);
    EXPECT_EQ(Runtime::FindNamedObjectsFactory(dictionary, "gain", &log, "metadata"), nullptr);
    const std::vector<std::string> expected = {
        "gain: Unknown string identifier (wrong object type).",
        "title: Unknown param identifier (wrong object type).",
        "gain: Unknown property identifier (wrong object type).",
        "volume: Unknown identifier (object does not exist).",
        "gain: Unknown metadata identifier (wrong object type).",
    };
    // Comparing the whole list also checks that each failed lookup logs exactly one message.
    EXPECT_EQ(log.messages, expected);
}

} // namespace
} // namespace Mirren::DataModel
