// The drag and drop attributes of a skin's widgets, applied by the skin UI builder and linked with
// the model: real drags between two widgets of the headless desktop, what the links report, file
// drops, and the GUI actions every skin's handler offers.
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/AppEngine/GUIActions/ObjectFileDataReceiver.h"
#include "Mirren/AppEngine/GUIActions/SkinUIBuilderServices.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/ModelDragDropCaptures.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/GUI/DragDropMouseEvent.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Mirren/System/ClipboardSystemForms.h"
#include "Mirren/System/InProcessClipboardStore.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/SolidBoxLightWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace SkinDragDropTestDetail
{

using Corvex::Testing::CLightWidgetHarness;
using Platform::Headless::EMouseButton;

// Positions in the harness window, which is 200 by 100. Each inside point lies 20 to the right of
// its widget's corner and 20 below it.
constexpr Core::C2DPoint kDragSourceAt{20, 20};
constexpr Core::C2DPoint kDropTargetAt{100, 20};
constexpr Core::C2DPoint kInsideSource{40, 40};
constexpr Core::C2DPoint kInsideTarget{120, 40};

using CDragDropAttributeList = std::vector<std::pair<const char*, const char*>>;

Containers::CNamedAttributes DragDropAttributes(const CDragDropAttributeList& values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

using CDragDropBoxWidget = Corvex::Testing::CSolidBoxLightWidget;

// Counts the begin and end events of a capture.
class CDragDropCaptureCounter final
{
public:
    // The capture is held by reference and must outlive this object, whose destructor takes the
    // listeners off again.
    explicit CDragDropCaptureCounter(Core::IConstCapture& capture) : capture(capture)
    {
        capture.GetBeginCaptureEvent().AddListener(begins);
        capture.GetEndCaptureEvent().AddListener(ends);
    }
    ~CDragDropCaptureCounter()
    {
        capture.GetBeginCaptureEvent().RemoveListener(begins);
        capture.GetEndCaptureEvent().RemoveListener(ends);
    }
    // Not copyable, because the capture's events hold the addresses of this object's own begins
    // and ends.
    CDragDropCaptureCounter(const CDragDropCaptureCounter&) = delete;
    CDragDropCaptureCounter& operator=(const CDragDropCaptureCounter&) = delete;

    // Also used alone, as a plain listener that counts the runs of another event.
    class CCount final : public Core::ICommand
    {
    public:
        void Execute() override { ++runs; }
        int runs = 0;
    };
    Core::IConstCapture& capture;
    CCount begins;
    CCount ends;
};

// The names go into a set, so neither the order in which the target reports them nor a repeated
// name affects a comparison.
std::set<std::string> SupportedTypesOf(GUI::IDragDropTarget& target)
{
    std::set<std::string> names;
    // The caller owns the iterator, so it is put under a smart pointer at once.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> types(
        target.GetSupportedTypes());
    for (types->First(); !types->IsDone(); types->Next())
        names.insert(types->GetCurrent());
    return names;
}

} // namespace SkinDragDropTestDetail

using namespace SkinDragDropTestDetail;

// The harness and both widgets live for the whole test, while the skin data and its handler can be
// replaced. A test with several rows calls TearDown, makes new skin data and a new handler, and
// calls SetUp again, in that order.
class SkinUIDragDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a shown window the drags could not work, so the setup stops here.
        ASSERT_TRUE(harness.IsShown());
        harness.AddWidget(source, kDragSourceAt, false);
        harness.AddWidget(target, kDropTargetAt, false);
        Model().GetRequiredIds().Add("*");
        // The two parameters get different defaults, so a value that moved can be told from one
        // that stayed. String s starts with a text and t empty for the same reason.
        AddParam("p", "0.2");
        AddParam("q", "0.5");
        AddString("s", "hello");
        AddString("t", "");
    }
    void TearDown() override
    {
        // The counters go first: their destructors unsubscribe from captures that belong to the
        // skin about to be destroyed.
        counters.clear();
        // The widgets outlive this skin: they let go of its drag source and drop target first.
        if (CModelDragSourceCapture* const capture = SourceCapture())
            (void)source.RemoveDragSource(capture);
        if (CModelDropTargetCapture* const capture = TargetCapture())
            (void)target.RemoveDropTarget(capture);
        // The handler was given a plain pointer to the skin data, so it must go before the data
        // does.
        handler.reset();
        skinData.reset();
        // Taken out of the harness so that the next SetUp can add the same two widgets again.
        harness.RemoveWidget(source);
        harness.RemoveWidget(target);
    }

    // Not usable between TearDown and the making of new skin data, when the pointer is null.
    [[nodiscard]] ISkinModel& Model() { return *skinData->GetSkinModel(); }
    [[nodiscard]] CSkinModelFactory& Factory() { return handler->GetModelFactory(); }
    void AddParam(const char* id, const char* defaultValue)
    {
        ASSERT_TRUE(Factory().CreateParam(DragDropAttributes(
            {{"id", id}, {"min", "0"}, {"max", "1"}, {"default", defaultValue}})));
    }
    void AddString(const char* id, const char* defaultValue)
    {
        ASSERT_TRUE(
            Factory().CreateString(DragDropAttributes({{"id", id}, {"default", defaultValue}})));
    }
    [[nodiscard]] DataModel::ParamObject* Param(const char* id)
    {
        // The cast goes by interface, so an object of another kind under this id gives null and
        // not a wrong pointer.
        return Runtime::QueryInterface<DataModel::ParamObject>(Model().GetObjects().GetObject(id));
    }
    [[nodiscard]] DataModel::StringObject* String(const char* id)
    {
        return Runtime::QueryInterface<DataModel::StringObject>(Model().GetObjects().GetObject(id));
    }
    [[nodiscard]] DataModel::ConstParamObject* ConstParam(const char* id)
    {
        // The read-only interface is enough for values that the links report, such as
        // "w.dragging", which the tests only read and listen to.
        return Runtime::QueryInterface<DataModel::ConstParamObject>(
            Model().GetObjects().GetObject(id));
    }

    // Applies both widgets' attributes and links the model; the build's result.
    bool Build(const CDragDropAttributeList& sourceValues, const CDragDropAttributeList& targetValues)
    {
        // Kept in members, so the attributes live on after Build returns.
        sourceAttributes = DragDropAttributes(sourceValues);
        targetAttributes = DragDropAttributes(targetValues);
        EXPECT_TRUE(handler->ApplyLightWidgetAttributes(source, sourceAttributes, false));
        EXPECT_TRUE(handler->ApplyLightWidgetAttributes(target, targetAttributes, false));
        // The objects are linked only here, after both widgets have their attributes. An unknown
        // id therefore shows up in this result, while applying the attributes still succeeds.
        return Factory().BuildModel();
    }
    [[nodiscard]] CModelDragSourceCapture* SourceCapture()
    {
        // The cast also gives null when the widget has no drag source at that point, so tests
        // check the result before they use it.
        return dynamic_cast<CModelDragSourceCapture*>(source.FindDragSource({20, 20}));
    }
    [[nodiscard]] CModelDropTargetCapture* TargetCapture()
    {
        return dynamic_cast<CModelDropTargetCapture*>(target.FindDropTarget({20, 20}));
    }
    [[nodiscard]] std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& entry : log.GetEntries())
        {
            // Entries of other types are skipped and the log's order is kept, so whole lists of
            // errors can be compared.
            if (entry.type == Core::kMessageTypeError)
                errors.emplace_back(entry.message.c_str());
        }
        return errors;
    }

    // Presses in the source, moves over the target and lets go there.
    void DragFromSourceToTarget()
    {
        // Keeps this press from being joined with one of an earlier drag into a double click,
        // which matters when a test drags more than once.
        harness.LetDoubleClickTimePass();
        harness.MoveTo(kInsideSource);
        Platform::Headless::MouseButton(EMouseButton::Left, true);
        CLightWidgetHarness::Pump();
        // The mouse functions used below take screen positions, so the point in the window is
        // converted first.
        Platform::CPoint over{kInsideTarget.x, kInsideTarget.y};
        (void)Platform::ClientToScreen(harness.GetAdapter().GetNativeHandle(), over);
        // Two moves, both over the target: x 110 and then 120 in the window, with the target
        // starting at 100.
        Platform::Headless::MouseMove(over.x - 10, over.y);
        Platform::Headless::MouseMove(over.x, over.y);
        Platform::Headless::MouseButton(EMouseButton::Left, false);
        // The moves and the release have all been sent by now, and this gives the window the
        // chance to handle what is still waiting.
        CLightWidgetHarness::Pump();
    }

    CLightWidgetHarness harness{{200, 100}};
    CDragDropBoxWidget source;
    CDragDropBoxWidget target;
    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    // Declared after the timers, the invoker and the log whose addresses it takes, so that it is
    // destroyed before them.
    std::unique_ptr<CGUISkinData> skinData =
        std::make_unique<CGUISkinData>(&timers, &modelInvoker, nullptr, nullptr, &log);
    // Comes after the skin data for the same reason: members are destroyed in reverse order.
    std::unique_ptr<CSkinUIElementsHandler> handler = std::make_unique<CSkinUIElementsHandler>(
        &log, &parser, skinData.get(), nullptr, nullptr);
    Containers::CNamedAttributes sourceAttributes;
    Containers::CNamedAttributes targetAttributes;
    // Held through pointers, because a counter must stay at its address while the vector grows.
    std::vector<std::unique_ptr<CDragDropCaptureCounter>> counters;
};

TEST_F(SkinUIDragDropTest, ARealDragCopiesOrMovesAndResetsTheSourceInsideACapture)
{
    struct CRow
    {
        const char* operations;
        // What p holds after the drag: a copy leaves the 0.75 that was dragged, a move sets p back
        // to its default 0.2.
        double sourceAfter;
        // The first value reported by "d.drop_operation": 1 for a copy and 2 for a move.
        double dropOperation;
    };
    const CRow rows[] = {
        {"copy", 0.75, 1.0},
        {"copy;move", 0.2, 2.0},
    };
    for (const CRow& row : rows)
    {
        SCOPED_TRACE(row.operations);
        // The framework has already called SetUp for the first row, so each row begins by taking
        // the old skin down. Each row then runs on a new model with default values.
        TearDown();
        skinData = std::make_unique<CGUISkinData>(&timers, &modelInvoker, nullptr, nullptr, &log);
        handler = std::make_unique<CSkinUIElementsHandler>(&log, &parser, skinData.get(), nullptr,
                                                           nullptr);
        SetUp();
        // Asked for before Build, so that the values and the event reported by the links are there
        // to be looked up afterwards.
        Model().GetRequiredIds().Add("w.dragging");
        Model().GetRequiredIds().Add("w.drag_operation");
        Model().GetRequiredIds().Add("d.dropping");
        Model().GetRequiredIds().Add("d.drop_operation");
        Model().GetRequiredIds().Add("d.dropped");
        ASSERT_TRUE(Build({{"id", "w"}, {"drag_source_ids", "p"}, {"drag_operations", row.operations}},
                          {{"id", "d"}, {"drop_target_ids", "q"}}))
            << (Errors().empty() ? "" : Errors().front());
        // 0.75 is neither p's default 0.2 nor q's default 0.5, so each possible outcome leaves a
        // different number.
        Param("p")->SetValue(0.75);
        ASSERT_DOUBLE_EQ(Param("p")->GetValue(), 0.75);
        ASSERT_NE(SourceCapture(), nullptr);
        ASSERT_NE(TargetCapture(), nullptr);
        // Stored in the fixture and not in locals, so TearDown can drop them before the captures
        // go, even when an assertion ends the test early.
        counters.push_back(std::make_unique<CDragDropCaptureCounter>(*SourceCapture()));
        counters.push_back(std::make_unique<CDragDropCaptureCounter>(*TargetCapture()));
        std::vector<double> dragging;
        std::vector<double> dropping;
        std::vector<double> dropOperations;
        DataModel::ConstParamObject* const draggingValue = ConstParam("w.dragging");
        DataModel::ConstParamObject* const droppingValue = ConstParam("d.dropping");
        DataModel::ConstParamObject* const dropOperationValue = ConstParam("d.drop_operation");
        ASSERT_NE(draggingValue, nullptr);
        ASSERT_NE(droppingValue, nullptr);
        ASSERT_NE(dropOperationValue, nullptr);
        ASSERT_NE(ConstParam("w.drag_operation"), nullptr);
        int dropped = 0;
        CDragDropCaptureCounter::CCount droppedCount;
        auto* const droppedEvent =
            Runtime::QueryInterface<Core::IEventProvider>(Model().GetObjects().GetObject("d.dropped"));
        ASSERT_NE(droppedEvent, nullptr);
        droppedEvent->AddListener(droppedCount);
        // Notes the value at each change, so the test sees the whole sequence and not just the
        // final state.
        class CRecord final : public Core::ICommand
        {
        public:
            CRecord(DataModel::ConstParamObject& value, std::vector<double>& values)
                : value(value), values(values)
            {
            }
            void Execute() override { values.push_back(value.GetValue()); }
            DataModel::ConstParamObject& value;
            std::vector<double>& values;
        };
        CRecord recordDragging(*draggingValue, dragging);
        CRecord recordDropping(*droppingValue, dropping);
        CRecord recordDropOperation(*dropOperationValue, dropOperations);
        // The listeners are added after p was set and the model built, so only changes made by the
        // drag are recorded.
        draggingValue->GetValueChangedEvent().AddListener(recordDragging);
        droppingValue->GetValueChangedEvent().AddListener(recordDropping);
        dropOperationValue->GetValueChangedEvent().AddListener(recordDropOperation);

        DragFromSourceToTarget();

        // Taken off before the next assertion that could leave the test, because the recorders are
        // locals and the events would be left with dangling listeners.
        draggingValue->GetValueChangedEvent().RemoveListener(recordDragging);
        droppingValue->GetValueChangedEvent().RemoveListener(recordDropping);
        dropOperationValue->GetValueChangedEvent().RemoveListener(recordDropOperation);
        droppedEvent->RemoveListener(droppedCount);
        dropped = droppedCount.runs;

        EXPECT_DOUBLE_EQ(Param("q")->GetValue(), 0.75);
        EXPECT_DOUBLE_EQ(Param("p")->GetValue(), row.sourceAfter);
        // On once and off once: a flag that flickered or stayed on would give a different list.
        EXPECT_EQ(dragging, (std::vector<double>{1.0, 0.0}));
        EXPECT_EQ(dropping, (std::vector<double>{1.0, 0.0}));
        ASSERT_FALSE(dropOperations.empty());
        // Only the first report is compared, and what follows it is left open. When both
        // operations are allowed, as in "copy;move", the move is the one used.
        EXPECT_EQ(dropOperations.front(), row.dropOperation);
        EXPECT_EQ(dropped, 1);
        // Source and target are each captured exactly once and released, whichever operation was
        // done.
        for (const auto& counter : counters)
        {
            EXPECT_EQ(counter->begins.runs, 1);
            EXPECT_EQ(counter->ends.runs, 1);
            EXPECT_FALSE(counter->capture.IsCaptured());
        }
    }
}

TEST_F(SkinUIDragDropTest, ADropNoReceiverAcceptsEndsTheTargetsCaptureAndMovesNothing)
{
    // The source offers a parameter while the target takes only a string, so no receiver matches.
    // Moving is allowed on purpose: a move done by mistake would set p back to 0.2.
    ASSERT_TRUE(Build({{"drag_source_ids", "p"}, {"drag_operations", "copy;move"}},
                      {{"drop_target_ids", "s"}}));
    ASSERT_NE(TargetCapture(), nullptr);
    // Local counters are enough here, since they are gone before TearDown destroys the captures.
    CDragDropCaptureCounter targetCaptures(*TargetCapture());
    CDragDropCaptureCounter sourceCaptures(*SourceCapture());
    Param("p")->SetValue(0.75);
    DragFromSourceToTarget();
    EXPECT_STREQ(String("s")->GetValue(), "hello");
    EXPECT_DOUBLE_EQ(Param("p")->GetValue(), 0.75) << "nothing moved";
    // Whether the target is captured at all for a refused drag is left open. If it is, the capture
    // must also end.
    EXPECT_LE(targetCaptures.begins.runs, 1);
    EXPECT_EQ(targetCaptures.ends.runs, targetCaptures.begins.runs);
    EXPECT_FALSE(TargetCapture()->IsCaptured());
    // The source's gesture begins and ends once even though nothing was dropped.
    EXPECT_EQ(sourceCaptures.begins.runs, 1);
    EXPECT_EQ(sourceCaptures.ends.runs, 1);
}

TEST_F(SkinUIDragDropTest, DragOperationWords)
{
    // The flags add up: copy is 1, move 2 and link 4, so "Copy;MOVE" gives 3 and "COPY;link" gives
    // 5. Case does not matter and an unknown word is skipped. Blanks are not trimmed, so "move "
    // with its trailing space counts as unknown and gives 0.
    const std::pair<const char*, int> rows[] = {
        {"Copy;MOVE", 3}, {"copy;paste", 1}, {"COPY;link", 5}, {"", 0}, {";", 0}, {"move ", 0},
    };
    for (const auto& [text, flags] : rows)
        EXPECT_EQ(ReadDragOperations(text), flags) << text;
    // A missing attribute reads the same as an empty one.
    EXPECT_EQ(ReadDragOperations(nullptr), 0);
}

TEST_F(SkinUIDragDropTest, LinkOutcomesAndTheirMessages)
{
    ASSERT_TRUE(Model().AddEvent("ev", new Core::CEventProvider(), nullptr, true));
    struct CRow
    {
        CDragDropAttributeList sourceValues;
        CDragDropAttributeList targetValues;
        std::vector<std::string> errors;
    };
    // The rows cover an unknown id next to a good one, a list made up of nothing but a separator,
    // and an event, which can be neither dragged nor dropped on because it has no value to store.
    const CRow rows[] = {
        {{{"drag_source_ids", "p;missing"}, {"drag_operations", "copy"}},
         {},
         {"missing: Unknown identifier (object does not exist)."}},
        {{{"drag_source_ids", ";"}}, {}, {"drag_source_ids string is empty"}},
        {{{"drag_source_ids", "ev"}},
         {{"drop_target_ids", "ev"}},
         {"ev: cannot use as drag source, object is not serializable.",
          "ev: cannot use as drop target, object is not deserializable."}},
    };
    for (const CRow& row : rows)
    {
        SCOPED_TRACE(row.errors.front());
        TearDown();
        // The log outlives each skin, so the errors of the previous row have to be removed before
        // the lists are compared.
        log.Clear();
        skinData = std::make_unique<CGUISkinData>(&timers, &modelInvoker, nullptr, nullptr, &log);
        handler = std::make_unique<CSkinUIElementsHandler>(&log, &parser, skinData.get(), nullptr,
                                                           nullptr);
        SetUp();
        // Added again for each row, since the event belongs to the model that was just replaced.
        ASSERT_TRUE(Model().AddEvent("ev", new Core::CEventProvider(), nullptr, true));
        // One bad id is enough to make the build fail, even if the other ids were linked.
        EXPECT_FALSE(Build(row.sourceValues, row.targetValues));
        EXPECT_EQ(Errors(), row.errors);
        ASSERT_NE(SourceCapture(), nullptr) << "the capture is given to the widget all the same";
        // The string on the right makes this compare the text and not the pointers. In this row p
        // was linked although "missing" failed, so the capture must still offer p's type.
        if (row.sourceValues[0].second == std::string("p;missing"))
        {
            EXPECT_TRUE(SourceCapture()->HasType(
                GUIActions::MakeObjectExchangeFormatName(Core::CCharString(""),
                                                         Model().GetObjects().GetObject("p"))
                    .c_str()));
        }
    }
}

TEST_F(SkinUIDragDropTest, ReceiversFollowTheApplicativeTypes)
{
    // Types are matched to targets by position: "level" goes to q, and nothing is left for s,
    // which gets an empty type.
    ASSERT_TRUE(Build({}, {{"drop_target_ids", "q;s"}, {"drop_applicative_types", "level"}}));
    EXPECT_EQ(SupportedTypesOf(*TargetCapture()),
              (std::set<std::string>{
                  GUIActions::MakeObjectExchangeFormatName(Core::CCharString("level"),
                                                           Model().GetObjects().GetObject("q"))
                      .c_str(),
                  GUIActions::MakeObjectExchangeFormatName(Core::CCharString(""),
                                                           Model().GetObjects().GetObject("s"))
                      .c_str()}))
        << "the second target has no type";

    // The first part has linked its own target, so the second part needs a new skin to begin with.
    TearDown();
    skinData = std::make_unique<CGUISkinData>(&timers, &modelInvoker, nullptr, nullptr, &log);
    handler =
        std::make_unique<CSkinUIElementsHandler>(&log, &parser, skinData.get(), nullptr, nullptr);
    SetUp();
    // With this type the dropped file's path becomes the value of t, so t accepts files and no
    // dragged objects.
    ASSERT_TRUE(Build({}, {{"drop_target_ids", "t"}, {"drop_applicative_types", "system::filepath"}}));
    EXPECT_EQ(SupportedTypesOf(*TargetCapture()),
              (std::set<std::string>{Win32::GetFileDropFormatName()}))
        << "a file receiver only";
}

TEST_F(SkinUIDragDropTest, FileTypesPerTargetAndRootFoldersWrittenWithBackslashes)
{
    // The lists are read by position, and the empty entry before each first semicolon belongs to
    // q. The file type, the path string and the root folder therefore apply to t alone.
    ASSERT_TRUE(Build({}, {{"drop_target_ids", "q;t"},
                           {"drop_file_types", ";*.txt"},
                           {"drop_applicative_types", ";system::filepath"},
                           {"dropped_file_path_string_ids", ";s"},
                           {"dropped_file_root_paths", ";\\data\\Texts\\"}}));
    EXPECT_EQ(SupportedTypesOf(*TargetCapture()),
              (std::set<std::string>{
                  GUIActions::MakeObjectExchangeFormatName(Core::CCharString(""),
                                                           Model().GetObjects().GetObject("q"))
                      .c_str(),
                  Win32::GetFileDropFormatName()}))
        << "q takes objects only, t text files only";

    // A store inside the process keeps the test away from the real clipboard and from whatever it
    // holds.
    System::CInProcessClipboardStore store;
    System::CClipboard dropped{store};
    // The root "\data\Texts\" has to match "/data/Texts/" for the path to be shortened, which
    // leaves "notes/a.txt".
    ASSERT_TRUE(Win32::SetFileDropData(dropped, "/data/Texts/notes/a.txt"));
    const GUI::CDragDropMouseEvent event(0, {20, 20});
    // The drop is handed straight to the capture, without a mouse. The operation it returns is the
    // one that was carried out.
    EXPECT_EQ(TargetCapture()->Drop(dropped, event, GUI::kDragDropCopy), GUI::kDragDropCopy);
    EXPECT_STREQ(String("t")->GetValue(), "notes/a.txt");
    EXPECT_STREQ(String("s")->GetValue(), "notes/a.txt");
    // Still at its default: the file drop reaches t's receiver and leaves q alone.
    EXPECT_DOUBLE_EQ(Param("q")->GetValue(), 0.5);
    EXPECT_FALSE(TargetCapture()->IsCaptured());
}

// ---- file drops ----

class SkinUIFileDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.GetRequiredIds().Add("*");
        for (const char* id : {"target", "path", "name"})
        {
            // The "-" marks a string that has not been written, which an empty text could not show
            // as clearly.
            ASSERT_TRUE(factory.CreateString(DragDropAttributes({{"id", id}, {"default", "-"}})));
        }
        ASSERT_TRUE(factory.CreateParam(
            DragDropAttributes({{"id", "level"}, {"min", "0"}, {"max", "1"}, {"default", "0.5"}})));
        // The receiver is filled in by hand, without a widget or a skin attribute, so its own
        // rules are tested alone.
        receiver.loader.object = model.GetObjects().GetObject("target");
        // With this type the path itself is stored in the object, and the file is not opened. The
        // tests can therefore drop paths that do not exist.
        receiver.loader.applicativeType = "system::filepath";
        receiver.pathString = StringOf("path");
        receiver.nameString = StringOf("name");
    }
    DataModel::StringObject* StringOf(const char* id)
    {
        return Runtime::QueryInterface<DataModel::StringObject>(model.GetObjects().GetObject(id));
    }
    bool Drop(const char* path)
    {
        (void)clipboard.Clear();
        // The clipboard was emptied just before, so only this path can be received.
        EXPECT_TRUE(Win32::SetFileDropData(clipboard, path));
        const bool canReceive = receiver.CanReceive(clipboard);
        const bool isReceived = receiver.Receive(clipboard);
        // The answer given while hovering must agree with what the drop then does, or the pointer
        // would promise something else.
        EXPECT_EQ(canReceive, isReceived) << path;
        return isReceived;
    }
    std::string Value(const char* id) { return StringOf(id)->GetValue(); }

    System::CMutexThreadInvoker invoker;
    System::Testing::CManualTimerProvider timers;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    // The model and the factory take the addresses of the members above them, so this order of
    // declaration must be kept.
    CSkinModel model{&timers, &invoker, nullptr, &log};
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
    System::CInProcessClipboardStore store;
    System::CClipboard clipboard{store};
    // Points at objects of the model, so it is declared after the model and destroyed first.
    CObjectFileDataReceiver receiver;
};

TEST_F(SkinUIFileDropTest, FileTypesAreWholeCaseSensitiveWords)
{
    // The types are separated by commas and compared as whole words: "loop.wa" does not match
    // "*.wav" just because it begins the same way.
    receiver.fileTypes = "*.wav,*.aif";
    struct CRow
    {
        const char* path;
        bool isAccepted;
    };
    const CRow rows[] = {
        {"/samples/loop.wav", true},   {"/samples/loop.aif", true},  {"/samples/loop.WAV", false},
        {"/samples/loop.mp3", false},  {"/samples/loop", false},     {"/samples/loop.wa", false},
    };
    for (const CRow& row : rows)
    {
        // Set back for each row, so a refused file cannot pass on the value left by an accepted
        // one.
        StringOf("target")->SetValue("-");
        EXPECT_EQ(Drop(row.path), row.isAccepted) << row.path;
        // No root folder is set in this test, so an accepted path is stored in full.
        EXPECT_EQ(Value("target"), row.isAccepted ? row.path : "-") << row.path;
    }
    // An empty list and "*.*" both let files of any type through.
    for (const char* everything : {"", "*.*"})
    {
        receiver.fileTypes = everything;
        EXPECT_TRUE(Drop("/samples/loop.mp3")) << everything;
    }
}

TEST_F(SkinUIFileDropTest, APathInsideARootFolderIsStoredRelativeToIt)
{
    // The first root does not contain the file and the second does. Removing "/data/Samples/"
    // leaves "Kicks/k1.wav", and the name is the last part without its extension.
    receiver.rootFolders = {"/data/Other", "/data/Samples"};
    ASSERT_TRUE(Drop("/data/Samples/Kicks/k1.wav"));
    EXPECT_EQ(Value("path"), "Kicks/k1.wav");
    EXPECT_EQ(Value("name"), "k1");
    EXPECT_EQ(Value("target"), "Kicks/k1.wav");

    // Outside both roots the file is still accepted, with its full path.
    ASSERT_TRUE(Drop("/elsewhere/x.wav"));
    EXPECT_EQ(Value("path"), "/elsewhere/x.wav");
    EXPECT_EQ(Value("name"), "x");

    ASSERT_TRUE(Drop("/data/SamplesMore/y.wav")) << "a longer folder name is not inside the root";
    EXPECT_EQ(Value("path"), "/data/SamplesMore/y.wav");
}

TEST_F(SkinUIFileDropTest, AFileThatCannotBeLoadedChangesNothing)
{
    // A parameter without the file path type needs the file's contents, so here the file really
    // has to be read.
    receiver.loader.object = model.GetObjects().GetObject("level");
    receiver.loader.applicativeType = "";
    receiver.rootFolders = {"/data"};
    // The clipboard is still empty at this point.
    EXPECT_FALSE(receiver.Receive(clipboard)) << "nothing dropped";
    (void)clipboard.Clear();
    ASSERT_TRUE(Win32::SetFileDropData(clipboard, "/data/no/such/file.preset"));
    // Receive is called directly, because Drop would also require CanReceive to give the same
    // answer, and this test makes no claim about that.
    EXPECT_FALSE(receiver.Receive(clipboard));
    EXPECT_DOUBLE_EQ(
        Runtime::QueryInterface<DataModel::ParamObject>(model.GetObjects().GetObject("level"))
            ->GetValue(),
        0.5);
    // The path and name strings may only change once the load has worked, or they would name a
    // file that the object does not hold.
    EXPECT_EQ(Value("path"), "-");
    EXPECT_EQ(Value("name"), "-");
}

// ---- GUI actions ----

TEST(SkinUIGUIActionsTest, EachHandlerRegistersTheThirteenActionsInItsOwnRegistry)
{
    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CGUISkinData first{&timers, &invoker, nullptr, nullptr, &log};
    CGUISkinData second{&timers, &invoker, nullptr, nullptr, &log};
    // Both handlers exist at the same time, so anything shared between their registries would
    // show.
    CSkinUIElementsHandler firstHandler(&log, &parser, &first, nullptr, nullptr);
    CSkinUIElementsHandler secondHandler(&log, &parser, &second, nullptr, nullptr);
    ASSERT_NE(GetSkinUIBuilderServices(), nullptr) << "the GUI actions layer sets them at load";
    const char* const names[] = {
        "DisplayColorDialog",      "DisplayFileOpenDialog",   "DisplayFileSaveDialog",
        "DisplayFolderSelectDialog", "DisplayMessageBox",     "OpenUrl",
        "OpenDirectory",           "DisplayObjectLoadDialog", "DisplayObjectSaveDialog",
        "CopyObject",              "PasteObject",             "LoadObject",
        "SaveObject",
    };
    // Filled across both handlers, so it ends with 26 different factories if neither a name nor a
    // handler shares one.
    std::set<ICustomActionFactory*> factories;
    for (CSkinUIElementsHandler* handler : {&firstHandler, &secondHandler})
    {
        CSkinModelFactory& modelFactory = handler->GetModelFactory();
        for (const char* name : names)
        {
            CCustomActionType* const type = modelFactory.FindActionType(name);
            ASSERT_NE(type, nullptr) << name;
            // The type must belong to this handler's own factory and not to the one of the other
            // skin.
            EXPECT_EQ(type->GetOwner(), &modelFactory) << name;
            ICustomActionFactory* const factory = type->GetFactory();
            ASSERT_NE(factory, nullptr) << name;
            EXPECT_TRUE(factories.insert(factory).second) << name << " is not shared";
            // The clone belongs to the caller, so it is put under a smart pointer at once.
            const std::unique_ptr<ICustomActionFactory> clone(factory->Clone());
            ASSERT_NE(clone, nullptr) << name;
            // Both pointers are dereferenced, so typeid compares the actual classes and a clone
            // cut down to a base class would fail.
            EXPECT_EQ(typeid(*clone), typeid(*factory)) << name;
        }
    }
}

} // namespace Mirren::AppEngine
