// The typed lookup of named objects: the object as the expected interface, and exactly one
// readable error per failed lookup when a log is given.
#include "Mirren/Runtime/TypedObjectLookup.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include "DynamicObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Runtime
{
namespace
{

using Testing::CCountedObject;
using Testing::CGaugeObject;
using Testing::IGauge;
using Testing::ILabel;

// Looks up named objects in a dictionary through the typed functions and checks both the returned
// pointer and the messages that reach a recording log. The fixture enters two objects: "gain",
// which answers the gauge and label interfaces, and "title", which does not answer the gauge
// interface. Each test makes its own log, so message counts start from zero.
class CRecordingLog : public Core::IMessageLog
{
public:
    struct CMessage
    {
        int32_t type;
        std::string text;
        uint32_t level;
    };

    void Log(int32_t type, const char* message, uint32_t level) override
    {
        // The text is copied into a std::string, so it can be checked after the lookup has
        // returned; message must not be null.
        messages.push_back({type, message, level});
    }

    std::vector<CMessage> messages;
};

class TypedObjectLookupTest : public ::testing::Test
{
protected:
    TypedObjectLookupTest()
    {
        // EXPECT is used because the ASSERT macros contain a return and do not work in a
        // constructor.
        EXPECT_TRUE(dictionary.AddObject("gain", &gauge, false));
        EXPECT_TRUE(dictionary.AddObject("title", &plain, false));
    }

    int deletions = 0;
    CGaugeObject gauge{deletions, 7};
    CCountedObject plain{deletions};
    // Declared last and so destroyed first, while the objects entered in it still exist.
    CDynamicObjectsDictionary dictionary;
};

TEST_F(TypedObjectLookupTest, FailuresWriteOneExactErrorWhenLogged)
{
    // The type word appears only in the wrong-type message: "title" with "object" gives "Unknown
    // object identifier", while a missing name gives the same text for whatever word is passed. An
    // empty name is reported like a missing one, but a null name fails silently even with a log.
    const struct
    {
        const char* label;
        const char* name;
        bool hasLog;
        const char* typeWord;
        bool isFound;
        const char* message; // null: nothing logged
    } kCases[] = {
        {"found", "gain", true, "param", true, nullptr},
        {"found without log", "gain", false, "param", true, nullptr},
        {"missing", "volume", true, "param", false,
         "volume: Unknown identifier (object does not exist)."},
        {"empty name", "", true, "param", false, ": Unknown identifier (object does not exist)."},
        {"wrong type", "title", true, "param", false,
         "title: Unknown param identifier (wrong object type)."},
        {"wrong type, other word", "title", true, "object", false,
         "title: Unknown object identifier (wrong object type)."},
        {"missing without log", "volume", false, "param", false, nullptr},
        {"wrong type without log", "title", false, "param", false, nullptr},
        {"null name", nullptr, true, "param", false, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CRecordingLog log;
        IGauge* const found =
            FindTypedObject<IGauge>(dictionary, c.name, c.hasLog ? &log : nullptr, c.typeWord);
        EXPECT_EQ(found, c.isFound ? static_cast<IGauge*>(&gauge) : nullptr);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(log.messages.empty());
            continue;
        }
        // Fatal on purpose, since the next checks index the first message.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].text, c.message);
        EXPECT_EQ(log.messages[0].type, Core::kMessageTypeError);
        EXPECT_EQ(log.messages[0].level, Core::kMessageLevelEssential);
    }
}

TEST_F(TypedObjectLookupTest, AnswerIsTheExpectedInterface)
{
    CRecordingLog log;
    // ILabel's pointer differs from the object's address: a wrong cast would not read "gauge".
    ILabel* const label = FindTypedObject<ILabel>(dictionary, "gain", &log, "label");
    ASSERT_EQ(label, static_cast<ILabel*>(&gauge));
    EXPECT_STREQ(label->GetText(), "gauge");
    // The untyped lookup returns void*, so the expected address is first converted to IGauge.
    // Converting &gauge straight to void* would give the address of the whole object, which can
    // differ.
    EXPECT_EQ(FindObjectInterface(dictionary, "gain", IGauge::kInterfaceId, &log, "param"),
              static_cast<void*>(static_cast<IGauge*>(&gauge)));
    EXPECT_TRUE(log.messages.empty());
}

// Stands for a widget: the lookup only needs the object to answer the widget's id.
class CWidgetEntry final : public IDynamicObject
{
public:
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        // Casting const away selects the other overload; without it this function would call
        // itself endlessly.
        return const_cast<CWidgetEntry*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The address of face is only a recognisable answer to compare with. It is not a real
        // widget and must not be used as one.
        return Core::StringEquals(id, kWidgetInterfaceId) ? static_cast<void*>(&face) : nullptr;
    }

    int face = 0;
};

TEST_F(TypedObjectLookupTest, WidgetsAreFoundByTheWidgetId)
{
    CWidgetEntry widget;
    ASSERT_TRUE(dictionary.AddObject("knob", &widget, false));
    CRecordingLog log;
    EXPECT_EQ(static_cast<void*>(FindWidgetObject(dictionary, "knob", &log, "widget")),
              static_cast<void*>(&widget.face));
    // "gain" exists but does not answer the widget id, so this logs the wrong-type error, the only
    // message after the successful lookup above.
    EXPECT_EQ(FindWidgetObject(dictionary, "gain", &log, "widget"), nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "gain: Unknown widget identifier (wrong object type).");
    // The dictionary belongs to the fixture and outlives the local widget, so the entry is removed
    // first.
    dictionary.RemoveObject("knob");
}

} // namespace
} // namespace Mirren::Runtime
