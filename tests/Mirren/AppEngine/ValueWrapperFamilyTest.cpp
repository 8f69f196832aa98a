// What every form of value wrapper (a number, a text, a colour component) does alike: creation
// with a copy of a prepared description, handed over to a skin model that then owns it, shared
// gesture state through a given capture, and destruction that leaves what was given alone.
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/AppEngine/ValueWrapperAdoption.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Core::CColor;
using Testing::CEventCounter;

// The target of every form: a pan, a title and a colour; it counts the wrappers over it that
// were destroyed.
class CStripTarget
{
public:
    [[nodiscard]] double GetPan() const { return pan; }
    void SetPan(double newPan) { pan = newPan; }
    // The pointer refers to the title's own buffer and is good only until the next SetTitle().
    [[nodiscard]] const char* GetTitle() const { return title.c_str(); }
    void SetTitle(const char* newTitle) { title = newTitle; }
    [[nodiscard]] CColor GetColor() const { return color; }
    void SetColor(const CColor& newColor) { color = newColor; }

    double pan = 0.0;
    std::string title;
    CColor color;
    // Kept in the target because the wrappers are gone when the count is read, so the target must
    // outlive every probe over it.
    int destroyedWrappers = 0;
};

// A wrapper of class Wrapper that tells its target when it is destroyed.
template<typename Wrapper>
class TDestructionProbe final : public Wrapper
{
public:
    using Wrapper::Wrapper;
    ~TDestructionProbe() override
    {
        // The base part is still whole while this body runs, so GetTarget() can be called. A
        // wrapper without a target has nowhere to count and is skipped.
        if (this->GetTarget() != nullptr)
            ++this->GetTarget()->destroyedWrappers;
    }
};

// A listener that is not removed by its own destructor, to stay registered on an event while the
// event's owner goes.
class CCallCount final : public Core::ICommand
{
public:
    void Execute() override { ++calls; }
    int calls = 0;
};

// A form gathers what the typed tests need to know about one kind of wrapper: its two classes, a
// description and the check of it, the two creation calls and a write. The tests reach these by
// name through the type parameter, so every form must offer the same members.
struct SParamForm
{
    using Writable = TParamValueWrapper<CStripTarget, double>;
    using ReadOnly = TConstParamValueWrapper<CStripTarget, double>;

    static Objects::CParamInfo Describe()
    {
        return Objects::CParamInfo(Objects::kParamTypeReal, -1.0, 1.0, 0.0, "pan", "%");
    }
    static void ExpectDescribed(const Objects::IConstParamInfo& info)
    {
        EXPECT_STREQ(info.GetName(), "pan");
        EXPECT_STREQ(info.GetUnit(), "%");
        EXPECT_EQ(info.GetMin(), -1.0);
    }
    // W is a parameter so that a test can create either the plain wrapper or a TDestructionProbe
    // over it. The result is a raw pointer that the caller must hand to an owner.
    template<typename W>
    static typename W::Object* Create(CStripTarget* target, const Objects::IConstParamInfo& info,
                                      Core::IEventProvider* event, Core::ICapture* capture)
    {
        return CreateCaptureValueWrapper<W>(target, info, &CStripTarget::GetPan,
                                            &CStripTarget::SetPan, event, capture);
    }
    // Takes no setter, and the capture is the const interface, since a read-only wrapper has no
    // gesture to begin or end.
    template<typename W>
    static typename W::ConstObject*
    CreateConst(CStripTarget* target, const Objects::IConstParamInfo& info,
                Core::IEventProvider* event, Core::IConstCapture* capture)
    {
        return CreateConstCaptureValueWrapper<W>(target, info, &CStripTarget::GetPan, event,
                                                 capture);
    }
    // 0.5 lies within -1 to 1 and differs from the target's initial pan of 0, so the write is a
    // real change.
    static void Write(IParamObject& wrapper) { wrapper.SetValue(0.5); }
};

struct SStringForm
{
    using Writable = TStringValueWrapper<CStripTarget>;
    using ReadOnly = TConstStringValueWrapper<CStripTarget>;

    // The default "Bus" differs from the target's empty title, so a check of the description
    // cannot pass by reading the target's value.
    static Objects::CStringInfo Describe() { return Objects::CStringInfo("title", nullptr, "Bus"); }
    static void ExpectDescribed(const Objects::IConstStringInfo& info)
    {
        EXPECT_STREQ(info.GetName(), "title");
        EXPECT_STREQ(info.GetDefault(), "Bus");
    }
    template<typename W>
    static typename W::Object* Create(CStripTarget* target, const Objects::IConstStringInfo& info,
                                      Core::IEventProvider* event, Core::ICapture* capture)
    {
        return CreateCaptureValueWrapper<W>(target, info, &CStripTarget::GetTitle,
                                            &CStripTarget::SetTitle, event, capture);
    }
    template<typename W>
    static typename W::ConstObject*
    CreateConst(CStripTarget* target, const Objects::IConstStringInfo& info,
                Core::IEventProvider* event, Core::IConstCapture* capture)
    {
        return CreateConstCaptureValueWrapper<W>(target, info, &CStripTarget::GetTitle, event,
                                                 capture);
    }
    // The target's title starts empty, so "Aux" is a real change for the tests that count
    // notifications.
    static void Write(IStringObject& wrapper) { wrapper.SetValue("Aux"); }
};

// The wrapped value is one component of a structure: the target hands out and takes whole colours,
// and the wrapper presents the red part as a number.
struct SColorForm
{
    using Writable = TParamSubStructWrapper<CStripTarget, CColor, float>;
    using ReadOnly = TConstParamSubStructWrapper<CStripTarget, CColor, float>;

    static Objects::CParamInfo Describe()
    {
        return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 1.0, "r");
    }
    static void ExpectDescribed(const Objects::IConstParamInfo& info)
    {
        EXPECT_STREQ(info.GetName(), "r");
        // Default and maximum are both 1.0, while the minimum is 0.0.
        EXPECT_EQ(info.GetDefault(), 1.0);
        EXPECT_EQ(info.GetMax(), 1.0);
    }
    template<typename W>
    static typename W::Object* Create(CStripTarget* target, const Objects::IConstParamInfo& info,
                                      Core::IEventProvider* event, Core::ICapture* capture)
    {
        // Two pairs of accessors are needed: the first moves the whole colour between target and
        // wrapper, the second picks the red component out of that colour and puts it back.
        return CreateCaptureValueSubStructWrapper<W>(target, info, &CStripTarget::GetColor,
                                                     &CStripTarget::SetColor, &CColor::GetRed,
                                                     &CColor::SetRed, event, capture);
    }
    template<typename W>
    static typename W::ConstObject*
    CreateConst(CStripTarget* target, const Objects::IConstParamInfo& info,
                Core::IEventProvider* event, Core::IConstCapture* capture)
    {
        return CreateConstCaptureValueSubStructWrapper<W>(target, info, &CStripTarget::GetColor,
                                                          &CColor::GetRed, event, capture);
    }
    static void Write(IParamObject& wrapper) { wrapper.SetValue(0.5); }
};

template<typename Form>
class ValueWrapperFamilyTest : public ::testing::Test
{
protected:
    using Writable = typename Form::Writable;
    using ReadOnly = typename Form::ReadOnly;
    using Object = typename Writable::Object;
    using ConstObject = typename ReadOnly::ConstObject;

    std::unique_ptr<Object> MakeWritable(Core::IEventProvider* event, Core::ICapture* capture)
    {
        // Describe() returns a temporary that is gone at the end of this statement, so the fixture
        // relies on the wrapper copying its description. The unique_ptr owns the wrapper here, in
        // place of a model.
        return std::unique_ptr<Object>(
            Form::template Create<Writable>(&target, Form::Describe(), event, capture));
    }
    std::unique_ptr<ConstObject> MakeReadOnly(Core::IConstCapture* capture)
    {
        // No event is passed, as the tests that use this look at captures alone.
        return std::unique_ptr<ConstObject>(
            Form::template CreateConst<ReadOnly>(&target, Form::Describe(), nullptr, capture));
    }

    // A member of the fixture, so it outlives the wrappers that the test bodies create over it.
    CStripTarget target;
};

using Forms = ::testing::Types<SParamForm, SStringForm, SColorForm>;
// Runs each test below once per form; a new kind of wrapper is covered by writing a form and
// adding it to the list.
TYPED_TEST_SUITE(ValueWrapperFamilyTest, Forms);

TYPED_TEST(ValueWrapperFamilyTest, CreationCopiesThePreparedDescriptionAndTheModelOwnsTheWrapper)
{
    using Form = TypeParam;
    using Writable = typename Form::Writable;
    using ReadOnly = typename Form::ReadOnly;
    {
        // The inner block ends the model's life before the final count, which is how the test sees
        // that the model destroys what it was given.
        Testing::CSkinModelDouble model("gui", nullptr);
        // Held on the heap so that it can be destroyed while the wrappers live on. The type is
        // taken from Describe() because it differs between forms.
        auto prepared = std::make_unique<decltype(Form::Describe())>(Form::Describe());
        // Nothing owns the two wrappers until they are adopted below.
        auto* const writable = Form::template Create<TDestructionProbe<Writable>>(
            &this->target, *prepared, nullptr, nullptr);
        auto* const readOnly = Form::template CreateConst<TDestructionProbe<ReadOnly>>(
            &this->target, *prepared, nullptr, nullptr);
        // The wrappers keep descriptions of their own.
        prepared.reset();
        // Read after the prepared description is gone, so these values can come only from the
        // wrapper's copy.
        Form::ExpectDescribed(writable->GetInfo());
        Form::ExpectDescribed(readOnly->GetInfo());

        EXPECT_TRUE(AdoptCaptureValueWrapper(model, writable));
        EXPECT_TRUE(AdoptConstCaptureValueWrapper(model, readOnly));
        // The raw pointer stays usable after adoption, for as long as the model lives.
        Form::Write(*writable);
        EXPECT_EQ(this->target.destroyedWrappers, 0);
        EXPECT_EQ(model.GetOwnedCount(), 2u);
    }
    // One for the writable wrapper and one for the read-only one, so each was destroyed exactly
    // once.
    EXPECT_EQ(this->target.destroyedWrappers, 2);
}

TYPED_TEST(ValueWrapperFamilyTest, WrappersGivenTheTargetsCaptureShareItsGestures)
{
    // Declared before the wrappers that borrow it, so it is destroyed after them.
    Core::CCapture targetCapture;
    CEventCounter begun(targetCapture.GetBeginCaptureEvent());
    const auto first = this->MakeWritable(nullptr, &targetCapture);
    const auto second = this->MakeWritable(nullptr, &targetCapture);
    const auto reader = this->MakeReadOnly(&targetCapture);
    const auto loner = this->MakeReadOnly(nullptr);

    // A gesture on the target shows through every wrapper given its capture.
    targetCapture.BeginCapture();
    EXPECT_TRUE(first->IsCaptured());
    EXPECT_TRUE(second->IsCaptured());
    EXPECT_TRUE(reader->IsCaptured());
    EXPECT_FALSE(loner->IsCaptured());

    // A gesture through one wrapper is a gesture on the target.
    first->EndCapture();
    // The end made through the first wrapper reaches the target and, through it, the second
    // wrapper, which shows that neither keeps a gesture state of its own.
    EXPECT_FALSE(targetCapture.IsCaptured());
    EXPECT_FALSE(second->IsCaptured());
    second->BeginCapture();
    EXPECT_TRUE(targetCapture.IsCaptured());
    EXPECT_TRUE(reader->IsCaptured());
    // One begin came from the target itself and one through the second wrapper. The end in between
    // adds nothing, and a gesture passed on twice would give more than 2.
    EXPECT_EQ(begun.GetCount(), 2);
    // A read-only wrapper without a capture has no gesture of its own to make.
    EXPECT_FALSE(loner->IsCaptured());
    // Even without a capture the wrapper offers a begin event to listen to, and it is not the
    // target's.
    EXPECT_NE(&loner->GetBeginCaptureEvent(), &targetCapture.GetBeginCaptureEvent());
}

TYPED_TEST(ValueWrapperFamilyTest,
           DestroyingAWrapperLeavesTheGivenEventAndCaptureWithTheirListeners)
{
    // The event, the capture and both listeners live outside the block, so they can still be used
    // once the wrappers are gone.
    Core::CEventProvider targetEvent;
    Core::CCapture targetCapture;
    CCallCount heard;
    CCallCount heardByOwn;
    {
        const auto borrowing = this->MakeWritable(&targetEvent, &targetCapture);
        // The wrapper was given targetEvent, so the listener is registered there and stays
        // registered when the wrapper goes.
        borrowing->GetValueChangedEvent().AddListener(heard);
        // Left registered: the own event goes with the wrapper, the listener stays the caller's.
        const auto owning = this->MakeWritable(nullptr, nullptr);
        owning->GetValueChangedEvent().AddListener(heardByOwn);
        // With no event given, the wrapper notifies its own, which accounts for the single call of
        // heardByOwn.
        TypeParam::Write(*owning);
        // The wrapper does not tell of writes on the target's event; the target would.
        TypeParam::Write(*borrowing);
    }
    EXPECT_EQ(heard.calls, 0);
    EXPECT_EQ(heardByOwn.calls, 1);

    // Notified after the borrowing wrapper is gone: heard goes from 0 to 1 calls, so the wrapper
    // took neither the event nor its listener with it.
    targetEvent.Notify();
    targetCapture.BeginCapture();

    EXPECT_EQ(heard.calls, 1);
    EXPECT_TRUE(targetCapture.IsCaptured());
    // Needed because heard does not unregister itself and, being declared later, is destroyed
    // before targetEvent.
    targetEvent.RemoveListener(heard);
}

} // namespace
} // namespace Mirren::DataModel
