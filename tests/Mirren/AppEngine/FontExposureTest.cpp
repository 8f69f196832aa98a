// The font of text drawers, ruler graphics and the three native controls as four model values,
// on real targets (the controls in a window of the headless desktop): scaled sizes, two-valued
// style and weight, the values a write keeps, what each write tells, descriptions, and what is
// made for which referred ids.
#include "Mirren/AppEngine/FontExposure.h"

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/Ruler.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"
#include "Platform/Dpi.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TextValueProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace FontExposureTestDetail
{

using CFontTextValue = Core::TValue<const char*, Core::CEventProvider, Core::StringEqualFunctor>;
using Corvex::Testing::CLightWidgetHarness;

// A font of the given size (character height), weight and style, "DejaVu Sans", quality 3.
Graphics::CFont MakeFont(int size, int weight, bool isItalic)
{
    // The mode 1 and the quality 3 serve as values to recognise: the size test expects both to be
    // unchanged after a write.
    Graphics::CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(size, 1);
    description.SetWeight(weight);
    description.SetItalic(isItalic);
    description.SetQuality(3);
    return Graphics::CFont(description);
}

// Each target as the skin UI builder leaves it: made, placed where it needs a window, and given
// its font.
struct CTextDrawerFontTarget
{
    // The drawer needs no window; the harness is accepted so that the fixture can construct each
    // holder in the same way.
    explicit CTextDrawerFontTarget(CLightWidgetHarness&) {}
    void SetFont(const Graphics::IFont& font) { target.SetFont(font); }
    CFontTextValue text;
    Graphics::CTextDrawer target{&text, false};
};

struct CRulerFontTarget
{
    explicit CRulerFontTarget(CLightWidgetHarness&) {}
    void SetFont(const Graphics::IFont& font) { target.SetFont(font); }
    // The three members build on one another: the config takes the address of the info and the
    // ruler takes the config, so their order must stay.
    DataModel::Objects::CParamInfo info{DataModel::Objects::kParamTypeReal, 0.0, 10.0, 0.0};
    DataModel::Controls::CParamViewerConfig config{&info};
    DataModel::GUIWidgets::CGUIRulerGraphics target{config};
};

struct CEditBoxFontTarget
{
    explicit CEditBoxFontTarget(CLightWidgetHarness& harness)
    {
        // The control is sized and created as a child in the harness here, before the fixture
        // hands it a font.
        target.SetSize({80, 24});
        isCreated = target.CreateInParent(&harness.GetAdapter());
    }
    // The controls take the font by pointer, the drawer and the ruler by reference; SetFont gives
    // the tests one form for both.
    void SetFont(const Graphics::IFont& font) { target.SetFont(&font); }
    Corvex::Testing::CTextValueProbe probe{"text"};
    GUI::Widgets::CTextEditBoxBase target{&probe};
    bool isCreated = false;
};

struct CActionButtonFontTarget
{
    explicit CActionButtonFontTarget(CLightWidgetHarness& harness)
    {
        target.SetSize({80, 24});
        isCreated = target.CreateInParent(&harness.GetAdapter());
    }
    void SetFont(const Graphics::IFont& font) { target.SetFont(&font); }
    DataModel::GUIWidgets::CGUISysActionButton target;
    bool isCreated = false;
};

struct CDropDownFontTarget
{
    explicit CDropDownFontTarget(CLightWidgetHarness& harness)
    {
        target.SetSize({80, 24});
        isCreated = target.CreateInParent(&harness.GetAdapter());
    }
    void SetFont(const Graphics::IFont& font) { target.SetFont(&font); }
    // Stands before the list, which is given a pointer to the parameter.
    Corvex::Testing::CRecordingParam param{DataModel::Objects::kParamTypeInteger, 0.0, 3.0, 1.0};
    DataModel::GUIWidgets::CGUISysParamDropDownList target{&param.Get(), true};
    bool isCreated = false;
};

// A skin model that counts the font wrappers of Target handed to it to own.
template<typename Target>
class CFontCountingSkinModel final : public CSkinModel
{
public:
    using CSkinModel::CSkinModel;
    // Counts an object only if it is the adapter around a FontWrapper for this target type;
    // dynamic_cast gives null for others. Everything is passed on to the base class, so ownership
    // works as in a plain CSkinModel.
    bool AddOwnedObject(Core::IDestroy* object) override
    {
        if (dynamic_cast<CoreUtilities::TDestroyAdapter<FontWrapper<Target>>*>(object) != nullptr)
            ++ownedObjects;
        return CSkinModel::AddOwnedObject(object);
    }
    int ownedObjects = 0;
};

} // namespace FontExposureTestDetail

using namespace FontExposureTestDetail;

// Runs against one holder type at a time. It replaces the model of the base fixture by a counting
// one, and Expose and Stored let a test compare the model's values with the font the target really
// has.
template<typename Holder>
class FontExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    using TargetType = decltype(Holder::target);

    FontExposureTest()
    {
        auto counting = std::make_unique<CFontCountingSkinModel<TargetType>>(&timers, &invoker, nullptr, &log);
        // Taken before the unique_ptr is moved into model, which owns the object; this pointer
        // only observes it.
        countingModel = counting.get();
        // The factory was given a pointer to the model that is about to be replaced, so it goes
        // first and is built again around the new one.
        factory.reset();
        model = std::move(counting);
        factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    }

    // Gives the target the font, refers to the four values of "f" and exposes them.
    bool Expose(const Graphics::IFont& font, double scale,
                const Containers::CNamedAttributes& attributes)
    {
        // The font comes first, because the exposure takes the default size from the font the
        // target has at that moment.
        holder.SetFont(font);
        Refer({"f.font_size", "f.font_style", "f.font_weight", "f.font_face"});
        return ExposeFont(*factory, scale, "f", attributes, holder.target);
    }

    // The description of the target's font now.
    [[nodiscard]] Graphics::CFontDescription Stored()
    {
        // Goes past the model values to the target itself. A target without a font yields a
        // default description.
        Graphics::IFont* const font = TFontTargetAccess<TargetType>::Read(holder.target);
        return font != nullptr ? Graphics::CFontDescription(font->GetDescription())
                               : Graphics::CFontDescription();
    }

    [[nodiscard]] ISkinModel::String* FindString(const char* id) const
    {
        return model->GetObjects().GetTypedObject<ISkinModel::String>(id, false);
    }

    // The holder is built from the harness and may live in its window, so the harness is declared
    // first and destroyed after the holder.
    CLightWidgetHarness harness{{300, 200}};
    Holder holder{harness};
    CFontCountingSkinModel<TargetType>* countingModel = nullptr;
};

using FontTargets = ::testing::Types<CTextDrawerFontTarget, CRulerFontTarget, CEditBoxFontTarget,
                                     CActionButtonFontTarget, CDropDownFontTarget>;
// Every test of this suite is compiled and run for each of the five holders. Since the base class
// depends on the type parameter, its members are reached through this->.
TYPED_TEST_SUITE(FontExposureTest, FontTargets);

// The value is the stored size divided by the scale: 18 / 1.5 = 12.
TYPED_TEST(FontExposureTest, TheSizeIsInSkinUnitsAndAWriteKeepsEverythingElse)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(18, 600, true), 1.5, this->Attributes({{"id", "f"}})));
    auto* const size = this->FindParam("f.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 12.0);
    EXPECT_EQ(size->GetInfo().GetDefault(), 12.0);

    // A write multiplies by the scale and rounds to a whole size: 14 * 1.5 = 21, and 13 * 1.5 =
    // 19.5 becomes 20. Dividing back gives 13.33, yet the value must read as the 13 that was
    // written.
    const struct
    {
        double written;
        int stored;
    } kCases[] = {{14.0, 21}, {13.0, 20}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        size->SetValue(c.written);
        const Graphics::CFontDescription stored = this->Stored();
        EXPECT_EQ(stored.GetSize(), c.stored);
        EXPECT_EQ(size->GetValue(), c.written);
        EXPECT_EQ(stored.GetSizeMode(), 1);
        EXPECT_STREQ(stored.GetFace(), "DejaVu Sans");
        EXPECT_EQ(stored.GetWeight(), 600);
        EXPECT_TRUE(stored.IsItalic());
        EXPECT_EQ(stored.GetQuality(), 3);
    }
}

// Both values know just 0 and 1, whatever is written, and a write turns the weight into 400 or
// 700. A weight of 600 that was there before still reads as normal.
TYPED_TEST(FontExposureTest, StyleAndWeightAreTwoValued)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(12, 600, false), 1.0, this->Attributes({{"id", "f"}})));
    auto* const size = this->FindParam("f.font_size");
    auto* const style = this->FindParam("f.font_style");
    auto* const weight = this->FindParam("f.font_weight");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(this->TextOf(size->GetInfo(), size->GetValue()), "12");
    EXPECT_EQ(weight->GetValue(), 0.0);
    EXPECT_EQ(this->TextOf(weight->GetInfo(), weight->GetValue()), "Normal");

    // The border lies at 1: 0.9 gives 400, while 1.0 and 2.0 give 700. The last row leaves 700
    // behind, which reads as 1 and not as the 2 that was written.
    const struct
    {
        double written;
        int stored;
    } kWeights[] = {{0.9, 400}, {1.0, 700}, {0.0, 400}, {2.0, 700}};
    for (const auto& c : kWeights)
    {
        SCOPED_TRACE(c.written);
        weight->SetValue(c.written);
        EXPECT_EQ(this->Stored().GetWeight(), c.stored);
    }
    EXPECT_EQ(weight->GetValue(), 1.0);
    EXPECT_EQ(this->TextOf(weight->GetInfo(), weight->GetValue()), "Bold");

    style->SetValue(0.5);
    EXPECT_FALSE(this->Stored().IsItalic());
    EXPECT_EQ(this->TextOf(style->GetInfo(), style->GetValue()), "Normal");
    style->SetValue(1.0);
    EXPECT_TRUE(this->Stored().IsItalic());
    EXPECT_EQ(this->TextOf(style->GetInfo(), 1.0), "Italic");
    // The size is still that of the first font after all the writes to weight and style.
    EXPECT_EQ(this->Stored().GetSize(), 12);
}

// The four values share one font, so a write to one changes the font under the others too; only
// the written value may report a change.
TYPED_TEST(FontExposureTest, EveryWriteTellsOnlyItsOwnValue)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(12, 400, false), 1.0,
                             this->Attributes({{"id", "f"}, {"font_size.max", "30"}})));
    auto* const size = this->FindParam("f.font_size");
    auto* const style = this->FindParam("f.font_style");
    auto* const weight = this->FindParam("f.font_weight");
    auto* const face = this->FindString("f.font_face");
    ASSERT_TRUE(size != nullptr && style != nullptr && weight != nullptr && face != nullptr);
    Testing::CExposureCountingCommand sizeEvents, styleEvents, weightEvents, faceEvents;
    size->GetValueChangedEvent().AddListener(sizeEvents);
    style->GetValueChangedEvent().AddListener(styleEvents);
    weight->GetValueChangedEvent().AddListener(weightEvents);
    face->GetValueChangedEvent().AddListener(faceEvents);

    size->SetValue(16.0);
    size->SetValue(16.0);
    // Writing the same size again is told as well.
    EXPECT_EQ(sizeEvents.runs, 2);
    weight->SetValue(1.0);
    EXPECT_EQ(weightEvents.runs, 1);
    EXPECT_EQ(sizeEvents.runs, 2);
    EXPECT_EQ(styleEvents.runs, 0);
    EXPECT_EQ(faceEvents.runs, 0);

    EXPECT_EQ(size->GetInfo().GetMax(), 30.0);
    // Text input is held to the maximum set by font_size.max, so 50 is stored as 30.
    size->SetValueFromText("50");
    EXPECT_EQ(this->Stored().GetSize(), 30);

    // The counters are locals, and the values outlive them in the fixture's model.
    size->GetValueChangedEvent().RemoveListener(sizeEvents);
    style->GetValueChangedEvent().RemoveListener(styleEvents);
    weight->GetValueChangedEvent().RemoveListener(weightEvents);
    face->GetValueChangedEvent().RemoveListener(faceEvents);
}

TYPED_TEST(FontExposureTest, TheFaceIsReadAnewAfterAWrite)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(12, 400, false), 1.0, this->Attributes({{"id", "f"}})));
    auto* const face = this->FindString("f.font_face");
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->GetInfo().GetName(), "Font Name");
    // Copied into a string, since the returned pointer need not stay valid once the face is
    // written.
    const std::string before = face->GetValue();
    EXPECT_EQ(before, "DejaVu Sans");
    face->SetValue("DejaVu Serif");
    EXPECT_STREQ(face->GetValue(), "DejaVu Serif");
    EXPECT_STREQ(this->Stored().GetFace(), "DejaVu Serif");
    EXPECT_EQ(this->Stored().GetSize(), 12);
}

TYPED_TEST(FontExposureTest, OneWrapperServesTheReferredValuesOnly)
{
    this->holder.SetFont(MakeFont(12, 400, false));
    this->Refer({"f.font_weight"});
    ASSERT_TRUE(ExposeFont(*this->factory, 1.0, "f", this->Attributes({{"id", "f"}}),
                           this->holder.target));
    EXPECT_EQ(this->countingModel->ownedObjects, 1);
    EXPECT_NE(this->FindParam("f.font_weight"), nullptr);
    EXPECT_EQ(this->FindParam("f.font_size"), nullptr);
    EXPECT_EQ(this->FindParam("f.font_style"), nullptr);
    EXPECT_EQ(this->FindString("f.font_face"), nullptr);

    this->Refer({"g.font_size", "g.font_style", "g.font_weight", "g.font_face"});
    ASSERT_TRUE(ExposeFont(*this->factory, 1.0, "g", this->Attributes({{"id", "g"}}),
                           this->holder.target));
    // Four more values add one wrapper, not four, so the count goes from 1 to 2.
    EXPECT_EQ(this->countingModel->ownedObjects, 2);
    for (const char* id : {"g.font_size", "g.font_style", "g.font_weight"})
        EXPECT_NE(this->FindParam(id), nullptr) << id;
    EXPECT_NE(this->FindString("g.font_face"), nullptr);

    // Nothing for an element without id or with ids nobody refers to.
    const std::vector<std::string> before = this->ObjectIds();
    // An empty id, a null id and an id without references are all accepted and return true;
    // neither a value nor a wrapper is left behind.
    EXPECT_TRUE(ExposeFont(*this->factory, 1.0, "", this->Attributes({}), this->holder.target));
    EXPECT_TRUE(ExposeFont(*this->factory, 1.0, nullptr, this->Attributes({}),
                           this->holder.target));
    EXPECT_TRUE(ExposeFont(*this->factory, 1.0, "h", this->Attributes({{"id", "h"}}),
                           this->holder.target));
    EXPECT_EQ(this->ObjectIds(), before);
    EXPECT_EQ(this->countingModel->ownedObjects, 2);
}

// Zero cannot serve as a divisor, so the size passes unscaled: 19 is stored and 19 is read.
TYPED_TEST(FontExposureTest, AScaleOfZeroReadsTheStoredSize)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(19, 400, false), 0.0, this->Attributes({{"id", "f"}})));
    EXPECT_EQ(this->FindParam("f.font_size")->GetValue(), 19.0);
}

// The ids are taken after the first exposure, so the second returns false, and the size value of
// the first stays in the model.
TYPED_TEST(FontExposureTest, ASecondExposureUnderTheSameIdsIsRefused)
{
    ASSERT_TRUE(this->harness.IsShown());
    ASSERT_TRUE(this->Expose(MakeFont(12, 400, false), 1.0, this->Attributes({{"id", "f"}})));
    EXPECT_FALSE(ExposeFont(*this->factory, 1.0, "f", this->Attributes({{"id", "f"}}),
                            this->holder.target));
    EXPECT_NE(this->FindParam("f.font_size"), nullptr);
}

class FontExposureRulerTest : public Testing::PropertyExposureTestBase
{
protected:
    CLightWidgetHarness harness{{300, 200}};
    CRulerFontTarget ruler{harness};
};

// Writing 14 twice must give two redraws: unlike a colour component of a text drawer, the size
// redraws even when nothing changed.
TEST_F(FontExposureRulerTest, ASizeWriteRedrawsTheWholeRulerEveryTime)
{
    ruler.target.SetSize({200, 20});
    Refer({"r.font_size"});
    ASSERT_TRUE(ExposeFont(*factory, 1.0, "r", Attributes({{"id", "r"}}), ruler.target));
    Testing::CExposureRedrawCounter redraws;
    ruler.target.GetRedrawEvents().AddListener(redraws);
    FindParam("r.font_size")->SetValue(14.0);
    FindParam("r.font_size")->SetValue(14.0);
    EXPECT_EQ(redraws.redraws, 2);
    ruler.target.GetRedrawEvents().RemoveListener(redraws);
}

// A control in a window on a monitor of 192 DPI: the control enlarges its own font, the value
// shows the size it was given.
TEST(FontExposureDpiTest, ANativeControlInAScaledWindowAnswersTheUnscaledSize)
{
    // The headless desktop is state outside the test's own objects, so the test starts from a
    // reset one and resets it again at the end.
    Platform::Headless::Reset();
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    // The monitors are replaced and the thread is made aware of per-monitor DPI before the window
    // exists; the 192 asserted below depends on this.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 3840, 2160}, 192);
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    {
        // The inner block destroys the window, the control and the model before the desktop is
        // reset.
        Corvex::Testing::CTextValueProbe probe{"text"};
        GUI::CFrameWindow window;
        window.SetPosition({100, 100});
        window.SetSize({300, 200});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        ASSERT_EQ(Platform::GetDpiForWindow(window.GetNativeHandle()), 192u);
        GUI::Widgets::CTextEditBoxBase box(&probe);
        box.SetSize({75, 23});
        ASSERT_TRUE(box.CreateInParent(window.GetContentWidget()));
        const Graphics::CFont font = MakeFont(16, 400, false);
        box.SetFont(&font);

        System::CMutexThreadInvoker invoker;
        System::CMessageLoop timers;
        CoreUtilities::CMemMessageLog log;
        CSkinParser parser{&log};
        // Declared after the box, so that the model and the font wrapper it owns are gone before
        // the box they work on.
        CSkinModel model(&timers, &invoker, nullptr, &log);
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        model.GetRequiredIds().Add("e.font_size");
        Containers::CNamedAttributes attributes;
        attributes.SetValue("id", "e");
        ASSERT_TRUE(ExposeFont(factory, 1.0, "e", attributes, box));
        auto* const size = model.GetObjects().GetTypedObject<ISkinModel::Param>("e.font_size",
                                                                                false);
        ASSERT_NE(size, nullptr);
        // A size taken from the enlarged font would not be 16. The scale passed to ExposeFont is
        // 1.0, so no conversion there can hide a difference.
        EXPECT_EQ(size->GetValue(), 16.0);
        size->SetValue(20.0);
        EXPECT_EQ(size->GetValue(), 20.0);
        window.Destroy();
    }
    Platform::Headless::Reset();
}

} // namespace Mirren::AppEngine
