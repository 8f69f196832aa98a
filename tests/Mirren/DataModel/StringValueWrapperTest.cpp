// String value wrappers: a getter's text shown as a model string, handed through as the target's
// own pointer, the description's default without a target, writes passed on as the caller's
// pointer, the own or the target's change event, and the text copy (also of a null answer).
#include "CaptureProbes.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Testing::CEventCounter;

// An object with a title that it keeps as the pointer it is given, records every pointer its
// setter receives, and tells of real changes when it is given an event.
class CTitleTarget
{
public:
    [[nodiscard]] const char* GetTitle() const { return title; }
    void SetTitle(const char* newTitle)
    {
        passed.push_back(newTitle);
        const bool isChange =
            newTitle == nullptr || title == nullptr || std::strcmp(newTitle, title) != 0;
        title = newTitle;
        if (isChange && changed != nullptr)
            changed->Notify();
    }

    const char* title = "";
    Core::CEventProvider* changed = nullptr;
    std::vector<const char*> passed;
};

using CTitleWrapper = TStringValueWrapper<CTitleTarget>;
using CConstTitleWrapper = TConstStringValueWrapper<CTitleTarget>;

std::unique_ptr<IStringObject> MakeTitleWrapper(CTitleTarget* target,
                                                Core::IEventProvider* changed = nullptr)
{
    const Objects::CStringInfo info("title", nullptr, "Untitled");
    return std::unique_ptr<IStringObject>(CreateCaptureValueWrapper<CTitleWrapper>(
        target, info, &CTitleTarget::GetTitle, &CTitleTarget::SetTitle, changed, nullptr));
}

// The text of a wrapper, released as the caller must.
std::string TakeText(const IConstStringObject& wrapper)
{
    const std::unique_ptr<const char[]> text(wrapper.GetValueAsText());
    return text.get();
}

TEST(StringValueWrapperTest, ReadsHandTheTargetsPointerThroughOrTheDefaultWithoutTarget)
{
    char buffer[] = "Mixer";
    CTitleTarget target;
    target.title = buffer;
    const auto wrapper = MakeTitleWrapper(&target);

    EXPECT_EQ(wrapper->GetValue(), buffer);
    // Not a copy: the target's storage shows through.
    buffer[0] = 'F';
    EXPECT_STREQ(wrapper->GetValue(), "Fixer");

    const auto detached = MakeTitleWrapper(nullptr);
    EXPECT_STREQ(detached->GetValue(), "Untitled");
    EXPECT_EQ(detached->GetValue(), detached->GetInfo().GetDefault());
    EXPECT_EQ(TakeText(*detached), "Untitled");
}

TEST(StringValueWrapperTest, TheTextIsAFreshCopyAndEmptyForANullAnswer)
{
    const struct
    {
        const char* answer;
        const char* text;
    } kCases[] = {
        {"Main out", "Main out"},
        {"", ""},
        // A source that has nothing to show (a sub-skin that is not active) answers null.
        {nullptr, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answer == nullptr ? "(null)" : c.answer);
        std::unique_ptr<char[]> answer(Core::StringDuplicate(c.answer));
        CTitleTarget target;
        target.title = answer.get();
        const CConstTitleWrapper wrapper(&target, &CTitleTarget::GetTitle, nullptr, nullptr);

        EXPECT_EQ(wrapper.GetValue(), answer.get());
        const std::unique_ptr<const char[]> text(wrapper.GetValueAsText());
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text.get(), static_cast<const char*>(answer.get()));
        // The copy outlives the target's text.
        answer.reset();
        target.title = nullptr;
        EXPECT_STREQ(text.get(), c.text);
    }
}

TEST(StringValueWrapperTest, WritesPassTheCallersPointerAndTheOwnEventFiresForEachOne)
{
    CTitleTarget target;
    const auto wrapper = MakeTitleWrapper(&target);
    CEventCounter changed(wrapper->GetValueChangedEvent());
    const char* const first = "Bus 1";
    const std::string equal = first;

    wrapper->SetValue(first);
    wrapper->SetValue(equal.c_str());
    wrapper->SetValueFromText(first);
    wrapper->SetValue(nullptr);

    EXPECT_EQ(target.passed, (std::vector<const char*>{first, equal.c_str(), first, nullptr}));
    // The target has no event: every write is told, an equal text too.
    EXPECT_EQ(changed.GetCount(), 4);

    const auto detached = MakeTitleWrapper(nullptr);
    CEventCounter detachedChanged(detached->GetValueChangedEvent());
    detached->SetValue("Bus 2");
    detached->SetValueFromText("Bus 3");
    EXPECT_STREQ(detached->GetValue(), "Untitled");
    EXPECT_EQ(detachedChanged.GetCount(), 2);
}

TEST(StringValueWrapperTest, AGivenEventIsLeftToTheTarget)
{
    Core::CEventProvider targetEvent;
    CTitleTarget target;
    target.changed = &targetEvent;
    const auto wrapper = MakeTitleWrapper(&target, &targetEvent);
    EXPECT_EQ(&wrapper->GetValueChangedEvent(), &targetEvent);
    CEventCounter changed(wrapper->GetValueChangedEvent());

    wrapper->SetValue("Aux");
    wrapper->SetValueFromText("Aux");
    // A change made without the wrapper is heard through it as well.
    target.SetTitle("Master");

    EXPECT_EQ(target.passed.size(), 3u);
    EXPECT_EQ(changed.GetCount(), 2);
}

} // namespace
} // namespace Mirren::DataModel
