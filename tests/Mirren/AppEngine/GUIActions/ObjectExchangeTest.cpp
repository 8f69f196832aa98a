// The object exchange record and its forms: the file written for an object and who accepts it,
// the gesture around a load or a paste, the system text and file-drop forms, and the object
// clipboard entry named after the applicative type and the object's data type.
#include "ObjectActionsTestSupport.h"

#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataReceiver.h"
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/DataModel/ObjectDataType.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/System/ClipboardSystemForms.h"
#include "Mirren/System/InProcessClipboardStore.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

constexpr const char* kExchangeObjects =
    "  <PARAM id=\"p\" min=\"0\" max=\"10\" default=\"2\"/>\n"
    "  <PARAM id=\"q\" min=\"0\" max=\"10\" default=\"1\"/>\n"
    "  <STRING id=\"s\" default=\"text\"/>\n"
    // Refers to "alive", so that the model makes it.
    "  <ACTION id=\"load\" type=\"LoadObject\" object_id=\"p\"/>\n";

// The record of parameter p at 7.5, applicative type "x", save context "preset".
constexpr const char* kSavedParamRecord = R"(<?xml version="1.0" encoding="UTF-8"?>
<Export applicative_type="x" data_type="{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}" content="7.5"/>
)";

// A model object that has its own file format, in front of a model object for everything else.
class CExchangeFileObject final : public Runtime::IDynamicObject,
                                  public DataModel::IFileLoader,
                                  public DataModel::IFileSaver
{
public:
    // Only a reference is kept, so the wrapped object has to outlive this one.
    explicit CExchangeFileObject(Runtime::IDynamicObject& inner) : inner(inner) {}

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        // Both overloads must give the same answers, so the const one forwards. The cast is
        // harmless because the other overload changes nothing.
        return const_cast<CExchangeFileObject*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The caller turns the void pointer straight back into the interface it asked for. Each
        // base has its own address within the object, so the cast to that base has to come before
        // the conversion to void.
        if (std::strcmp(id, DataModel::IFileLoader::kInterfaceId) == 0)
            return static_cast<DataModel::IFileLoader*>(this);
        if (std::strcmp(id, DataModel::IFileSaver::kInterfaceId) == 0)
            return static_cast<DataModel::IFileSaver*>(this);
        // Other interfaces come from the wrapped object, so the record form still finds a
        // parameter here when the object's own loading refuses a file.
        return inner.GetInterface(id);
    }
    bool Load(const char* path) override
    {
        // The path is noted before the answer is given, so a refused load is recorded too.
        loaded.emplace_back(path);
        return loadAnswer;
    }
    bool Save(const char* path) override
    {
        std::ofstream(path) << "own format";
        return true;
    }

    Runtime::IDynamicObject& inner;
    bool loadAnswer = true;
    std::vector<std::string> loaded;
};

// Each test gets a fresh model and a clipboard of its own. The provider, receiver and form tests
// work on that clipboard, not on the system one that the base class clears.
class ObjectExchangeTest : public CObjectActionTest
{
protected:
    void SetUp() override
    {
        CObjectActionTest::SetUp();
        model = BuildObjectModel(kExchangeObjects);
        ASSERT_TRUE(model->isParsed);
    }

    // Saves p with the type into a file of the name.
    std::string SaveParam(const char* id, const char* type, const char* name,
                          const char* context = "")
    {
        const std::string path = temp / name;
        EXPECT_TRUE(SaveObjectToFile(ObjectOf(*model, id), path.c_str(), type, context));
        return path;
    }
    bool Load(const char* id, const char* type, const std::string& path)
    {
        // A new loader for each call, so no type or target carries over from an earlier load.
        // "alive" is not set here; the gesture test sets it on a loader of its own.
        CObjectFileLoader loader;
        loader.applicativeType = type;
        loader.object = ObjectOf(*model, id);
        return loader.LoadFromFile(path.c_str());
    }

    std::unique_ptr<CGuiActionModel> model;
    // Declared before the clipboard built on it: members are destroyed in reverse order, so the
    // store is still there while the clipboard goes.
    System::CInProcessClipboardStore store;
    System::CClipboard clipboard{store};
};

TEST_F(ObjectExchangeTest, TheFileOfAParameterHoldsTheTypesAndTheContentUnderExport)
{
    model->Param("p").SetValue(7.5);
    const std::string path = SaveParam("p", "x", "p.xml", "preset");
    // The whole file is compared as bytes, so the XML declaration, the order of the attributes and
    // the final line break are all part of what is fixed here.
    EXPECT_EQ(ReadObjectTestFile(path), kSavedParamRecord);
}

TEST_F(ObjectExchangeTest, AFileWhoseRootHasAnotherNameLoads)
{
    const std::string path = temp / "other.xml";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the load opens it.
    std::ofstream(path) << "<Preset applicative_type=\"x\" "
                           "data_type=\"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}\" content=\"4\"/>";
    EXPECT_TRUE(Load("q", "x", path));
    EXPECT_EQ(model->Param("q").GetValue(), 4.0);
}

TEST_F(ObjectExchangeTest, ARecordIsAcceptedOnlyByAReaderOfItsTypes)
{
    struct CCase
    {
        const char* what;
        const char* writerType;
        const char* readerType;
        const char* target;
        bool isAccepted;
    };
    // The data type must match in every row. The applicative type is a condition set by the
    // reader: with "x" it refuses both "y" and an empty type, and with an empty type it takes a
    // record of type "y".
    const CCase cases[] = {
        {"parameter into another parameter", "x", "x", "q", true},
        {"parameter into a string", "x", "x", "s", false},
        {"empty writer type, reader with a type", "", "x", "q", false},
        {"reader without type accepts any", "y", "", "q", true},
        {"same data type, other applicative type", "y", "x", "q", false},
    };
    for (const CCase& c : cases)
    {
        // All three values are set again for each case, since an accepted load leaves q at 6 and
        // would hide a failure in the next row.
        model->Param("p").SetValue(6.0);
        model->Param("q").SetValue(1.0);
        model->String("s").SetValue("text");
        const std::string path = SaveParam("p", c.writerType, "record.xml");
        EXPECT_EQ(Load(c.target, c.readerType, path), c.isAccepted) << c.what;
        // This also holds for the row that aims at the string: it is refused, so q must still be
        // 1.
        EXPECT_EQ(model->Param("q").GetValue(), c.isAccepted ? 6.0 : 1.0) << c.what;
        EXPECT_STREQ(model->String("s").GetValue(), "text") << c.what;
    }
    const std::string bare = temp / "bare.xml";
    // An absent entry is not a mismatch. The reader of type "x" takes this record, although it
    // refused the one saved above with an empty type.
    std::ofstream(bare) << "<Export content=\"3\"/>";
    EXPECT_TRUE(Load("q", "x", bare)) << "a record without the two entries";
    EXPECT_EQ(model->Param("q").GetValue(), 3.0);
    EXPECT_FALSE(Load("q", "", (temp / "missing.xml"))) << "a missing file";
    const std::string broken = temp / "broken.xml";
    std::ofstream(broken) << "<Export content=";
    EXPECT_FALSE(Load("q", "", broken)) << "a file that is not XML";
}

TEST_F(ObjectExchangeTest, AnObjectWithItsOwnFileFormatWritesAndReadsTheFileItself)
{
    // Wraps q, so that a value arriving by way of the record can be seen in the model.
    CExchangeFileObject own(*ObjectOf(*model, "q"));
    const std::string ownPath = temp / "own.bin";
    ASSERT_TRUE(SaveObjectToFile(&own, ownPath.c_str(), "x", ""));
    // The file holds only what the object wrote; no record is added around it.
    EXPECT_EQ(ReadObjectTestFile(ownPath), "own format");

    CObjectFileLoader loader;
    loader.object = &own;
    EXPECT_TRUE(loader.LoadFromFile(ownPath.c_str()));
    EXPECT_EQ(own.loaded, std::vector<std::string>{ownPath});

    model->Param("p").SetValue(9.0);
    const std::string record = SaveParam("p", "", "fallback.xml");
    // A refusal by the object is not the end of the load. The loader goes on to read the file as a
    // record and reaches q through the wrapper's GetInterface.
    own.loadAnswer = false;
    EXPECT_TRUE(loader.LoadFromFile(record.c_str())) << "the record is read after a refusal";
    EXPECT_EQ(model->Param("q").GetValue(), 9.0);
}

TEST_F(ObjectExchangeTest, ALoadIsOneGestureAndDisablesTheModelOnlyWhenItWasAlive)
{
    model->Param("p").SetValue(5.0);
    const std::string path = SaveParam("p", "", "alive.xml");
    DataModel::ParamObject& alive = model->Param("alive");
    model->JournalParam("q");
    // Filled by the listener whenever q changes, so it shows the value of "alive" at the very
    // moment the loaded value arrives.
    std::vector<double> aliveDuringLoad;
    CJournalCommand recordAlive([&] { aliveDuringLoad.push_back(alive.GetValue()); });
    model->Param("q").GetValueChangedEvent().AddListener(recordAlive);

    CObjectFileLoader loader;
    loader.object = ObjectOf(*model, "q");
    loader.alive = &alive;
    // Starting from 0 shows that a load does not switch on a model that was off; starting from 1
    // shows that it is switched off for the load and back on afterwards.
    for (const double before : {0.0, 1.0})
    {
        // Without this, q would already be 5 in the second round, and loading 5 again would not be
        // a change for the listener to see.
        model->Param("q").SetValue(0.0);
        alive.SetValue(before);
        // Setting q back can itself reach the journal and the listener, so both are emptied just
        // before the load.
        model->journal.clear();
        aliveDuringLoad.clear();
        EXPECT_TRUE(loader.LoadFromFile(path.c_str()));
        // A single entry means that q changed once, and it is 0 in both rounds, whatever "alive"
        // was before.
        EXPECT_EQ(aliveDuringLoad, std::vector<double>{0.0}) << before;
        EXPECT_EQ(alive.GetValue(), before);
        EXPECT_EQ(model->journal, (std::vector<std::string>{"q begin", "q = 5", "q end"}));
    }
    // A refused load leaves the same way.
    alive.SetValue(1.0);
    model->journal.clear();
    loader.applicativeType = "other";
    // Saved with type "x" for a loader that now wants "other", so the record is well formed and is
    // refused for its type alone.
    const std::string typed = SaveParam("p", "x", "typed.xml");
    EXPECT_FALSE(loader.LoadFromFile(typed.c_str()));
    EXPECT_EQ(alive.GetValue(), 1.0);
    // The gesture is opened before the outcome is known. A refusal therefore still gives a begin
    // and an end, with no value between them.
    EXPECT_EQ(model->journal, (std::vector<std::string>{"q begin", "q end"}));
    // The listener is a local of this test, while the model lives on until the fixture is
    // destroyed, so it has to be taken off the event first.
    model->Param("q").GetValueChangedEvent().RemoveListener(recordAlive);
}

TEST_F(ObjectExchangeTest, TheFilePathFormWritesTheChosenPathWithoutOpeningIt)
{
    CObjectFileLoader loader;
    loader.applicativeType = kSystemFilePathApplicativeType;
    loader.object = ObjectOf(*model, "s");
    // Neither the folder nor the file exists, so the load can succeed only by taking the path
    // itself as the data.
    const std::string path = temp / "nowhere/never.wav";
    EXPECT_TRUE(loader.LoadFromFile(path.c_str()));
    EXPECT_EQ(std::string(model->String("s").GetValue()), path);
    // The type stays set; it is the lost target that makes the same call fail.
    loader.Disconnect();
    EXPECT_FALSE(loader.LoadFromFile(path.c_str())) << "no target after Disconnect";
}

TEST_F(ObjectExchangeTest, TheDropBlockOfOnePathHasItsHeaderAndTwoNulsAtTheEnd)
{
    // Six units for "/tmp/a", one for the accented letter, which takes two bytes in UTF-8, and
    // four for ".wav".
    const std::string path = "/tmp/a\xc3\xa9.wav";  // 11 UTF-16 units
    ASSERT_TRUE(Win32::SetFileDropData(clipboard, path.c_str()));
    const std::unique_ptr<Core::IConstBuffer> block(
        clipboard.GetData(Win32::GetFileDropFormatName()));
    ASSERT_NE(block, nullptr);
    // 20 bytes of header, 22 for the path and 4 for the two wide NULs make 46.
    ASSERT_EQ(block->GetSize(), 2u * 11 + 24);
    const auto* const bytes = static_cast<const unsigned char*>(block->GetData());
    std::uint32_t header[5];
    // Copied out rather than read through a cast pointer, since nothing promises that the block is
    // aligned for 32-bit reads.
    std::memcpy(header, bytes, sizeof header);
    // The first field is the offset of the list, which follows the header directly; the last one,
    // 1, says that the list is in wide characters.
    EXPECT_EQ(header[0], 20u);
    EXPECT_EQ(header[1], 0u);
    EXPECT_EQ(header[2], 0u);
    EXPECT_EQ(header[3], 0u);
    EXPECT_EQ(header[4], 1u);
    // Two bytes end the path and two more are the empty entry that ends the list.
    for (std::size_t i = block->GetSize() - 4; i < block->GetSize(); ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_TRUE(Win32::HasFileDropData(clipboard));
    Core::CCharString read;
    ASSERT_TRUE(Win32::GetDroppedFilePath(clipboard, read));
    EXPECT_EQ(std::string(read.c_str()), path);
    EXPECT_FALSE(Win32::SetFileDropData(clipboard, nullptr));
}

// A drop block: the header with the offset and wide flag, then the bytes.
std::vector<unsigned char> MakeDropBlock(std::uint32_t offset, std::uint32_t wide,
                                         const std::vector<unsigned char>& list)
{
    // The offset goes into bytes 0 to 3 and the wide flag into bytes 16 to 19; the fields between
    // them stay 0. Neither value is checked, so a block can be made to contradict itself.
    std::vector<unsigned char> block(20, 0);
    std::memcpy(block.data(), &offset, 4);
    std::memcpy(block.data() + 16, &wide, 4);
    block.insert(block.end(), list.begin(), list.end());
    return block;
}

std::vector<unsigned char> WideBytes(const std::u16string& text)
{
    // Two bytes for each UTF-16 unit in the machine's own byte order. No terminator is added, so a
    // list has only those NULs that the string itself contains.
    std::vector<unsigned char> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

TEST_F(ObjectExchangeTest, ADropGivesItsFirstPathAndAMalformedBlockGivesNone)
{
    struct CCase
    {
        const char* what;
        std::vector<unsigned char> block;
        const char* path;  // null: none
    };
    // The length is given because the text has NULs inside, where a constructor taking only the
    // pointer would stop. 12 units, a NUL, 13 units and two NULs make 28; the last one is the
    // literal's own terminator.
    const std::u16string several(u"/a/first.wav\0/b/second.wav\0\0", 29);
    // The flag decides how the list is read: with 0, the bytes '/', 'x' and a zero give "/x". In
    // the odd-byte row the wide units '/' and 'x' are followed by one zero byte, which is half a
    // unit and does not count as a terminator.
    const CCase cases[] = {
        {"several files", MakeDropBlock(20, 1, WideBytes(several)), "/a/first.wav"},
        {"eight-bit list", MakeDropBlock(20, 0, {'/', 'x', 0, 0}), "/x"},
        {"shorter than the header", {20, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"offset inside the header", MakeDropBlock(8, 1, WideBytes(u"/x\0\0")), nullptr},
        {"offset past the end", MakeDropBlock(400, 1, WideBytes(u"/x\0\0")), nullptr},
        {"offset at the end", MakeDropBlock(28, 1, WideBytes(u"/x\0\0")), nullptr},
        {"no terminator", MakeDropBlock(20, 1, WideBytes(u"/abc")), nullptr},
        {"odd byte before the end", MakeDropBlock(20, 1, {'/', 0, 'x', 0, 0}), nullptr},
        {"eight-bit without terminator", MakeDropBlock(20, 0, {'/', 'x'}), nullptr},
    };
    for (const CCase& c : cases)
    {
        ASSERT_TRUE(clipboard.SetData(c.block.data(), static_cast<int>(c.block.size()),
                                      Win32::GetFileDropFormatName()))
            << c.what;
        // A value that no block contains, to show that a failed read leaves the caller's string as
        // it was.
        Core::CCharString path("unchanged");
        EXPECT_EQ(Win32::GetDroppedFilePath(clipboard, path), c.path != nullptr) << c.what;
        EXPECT_STREQ(path.c_str(), c.path != nullptr ? c.path : "unchanged") << c.what;
    }
    (void)clipboard.Clear();
    Core::CCharString path;
    EXPECT_FALSE(Win32::GetDroppedFilePath(clipboard, path)) << "no drop at all";
    EXPECT_FALSE(Win32::HasFileDropData(clipboard));
}

TEST_F(ObjectExchangeTest, UnicodeTextRoundTrips)
{
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and "e" is one. The characters need one to four bytes in UTF-8, and the last one needs a
    // surrogate pair in UTF-16.
    const char* const text = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8e\xb5";
    EXPECT_FALSE(Win32::HasUnicodeTextData(clipboard));
    ASSERT_TRUE(Win32::SetUnicodeText(clipboard, text));
    EXPECT_TRUE(Win32::HasUnicodeTextData(clipboard));
    Core::CCharString read;
    ASSERT_TRUE(Win32::GetUnicodeText(clipboard, read));
    EXPECT_STREQ(read.c_str(), text);
    EXPECT_FALSE(Win32::SetUnicodeText(clipboard, nullptr));
}

TEST_F(ObjectExchangeTest, TheTextFormCopiesAParameterAsItsConverterWritesIt)
{
    model->Param("p").SetValue(3.25);
    CObjectDataProvider provider;
    provider.applicativeType = kSystemTextApplicativeType;
    provider.SetObject(ObjectOf(*model, "p"));
    // A null format name asks for no particular format, so the provider writes what its
    // applicative type offers.
    ASSERT_TRUE(provider.WriteData(clipboard, nullptr));
    char* converted = nullptr;
    model->Param("p").GetInfo().GetValueToText()->ValueToText(3.25, &converted);
    // The converter allocates the text and leaves it to the caller, so it is taken over as an
    // array.
    const std::unique_ptr<char[]> expected(converted);
    Core::CCharString text;
    ASSERT_TRUE(Win32::GetUnicodeText(clipboard, text));
    EXPECT_STREQ(text.c_str(), expected.get());

    CObjectDataReceiver receiver;
    receiver.applicativeType = kSystemTextApplicativeType;
    receiver.SetObject(ObjectOf(*model, "q"));
    EXPECT_TRUE(receiver.CanReceive(clipboard));
    EXPECT_TRUE(receiver.Receive(clipboard));
    double parsed = 0.0;
    // q is compared with what the converter reads back from the text, not with 3.25, because the
    // text may hold fewer digits than the value.
    ASSERT_TRUE(model->Param("q").GetInfo().GetValueToText()->TextToValue(expected.get(), &parsed));
    EXPECT_EQ(model->Param("q").GetValue(), parsed);

    model->Param("q").SetValue(1.0);
    // The clipboard does hold text, so the paste gets as far as converting it, and that is where
    // it has to fail.
    ASSERT_TRUE(Win32::SetUnicodeText(clipboard, "not a number"));
    receiver.alive = &model->Param("alive");
    model->Param("alive").SetValue(1.0);
    // Journalled only after q was set to 1, so the list below holds nothing but the paste.
    model->JournalParam("q");
    EXPECT_FALSE(receiver.Receive(clipboard));
    EXPECT_EQ(model->Param("q").GetValue(), 1.0);
    EXPECT_EQ(model->journal, (std::vector<std::string>{"q begin", "q end"}))
        << "a refused paste still ends its gesture";
    EXPECT_EQ(model->Param("alive").GetValue(), 1.0);

    // The text that was no value for a parameter is a valid one for a string.
    receiver.SetObject(ObjectOf(*model, "s"));
    EXPECT_TRUE(receiver.Receive(clipboard));
    EXPECT_STREQ(model->String("s").GetValue(), "not a number");
}

TEST_F(ObjectExchangeTest, TheFilePathFormOffersAStringAsADrop)
{
    model->String("s").SetValue("/music/take.wav");
    CObjectDataProvider provider;
    provider.applicativeType = kSystemFilePathApplicativeType;
    provider.SetObject(ObjectOf(*model, "p"));
    EXPECT_FALSE(provider.WriteData(clipboard, nullptr)) << "a parameter has no path";
    provider.SetObject(ObjectOf(*model, "s"));
    // A format this form does not offer is refused, even though the object could be written as a
    // drop.
    EXPECT_FALSE(provider.WriteData(clipboard, Win32::GetUnicodeTextFormatName()));
    ASSERT_TRUE(provider.WriteData(clipboard, Win32::GetFileDropFormatName()));

    CObjectDataReceiver receiver;
    receiver.applicativeType = kSystemFilePathApplicativeType;
    receiver.SetObject(ObjectOf(*model, "p"));
    // CanReceive is true here because the clipboard holds a drop. That the target cannot take a
    // path comes out only in Receive, so a caller has to check both results.
    EXPECT_TRUE(receiver.CanReceive(clipboard));
    EXPECT_FALSE(receiver.Receive(clipboard)) << "a parameter takes no path";
    // Emptied first, so that the path found below can only have come from the clipboard.
    model->String("s").SetValue("");
    receiver.SetObject(ObjectOf(*model, "s"));
    EXPECT_TRUE(receiver.Receive(clipboard));
    EXPECT_STREQ(model->String("s").GetValue(), "/music/take.wav");
}

TEST_F(ObjectExchangeTest, TheClipboardEntryIsNamedAfterTheTypesAndPastesIntoTheSameKind)
{
    model->Param("p").SetValue(8.0);
    CObjectDataProvider provider;
    provider.applicativeType = "x";
    provider.SetObject(ObjectOf(*model, "p"));
    std::vector<std::string> formats;
    // The supported types come as one list of names, which is taken apart here to show that there
    // is exactly one.
    GUI::ForEachTypeName(provider.GetSupportedTypes(),
                         [&](const char* name) { formats.emplace_back(name); });
    // The applicative type stands in the brackets, and the last identifier is the data type that a
    // saved parameter record carries. A receiver can therefore tell from the name alone whether an
    // entry suits its target.
    const std::string name = "_HalvernAudio_-[x]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}"
                             "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
    EXPECT_EQ(formats, std::vector<std::string>{name});
    ASSERT_TRUE(provider.WriteData(clipboard, nullptr));
    EXPECT_TRUE(clipboard.HasFormat(name.c_str()));

    CObjectDataReceiver receiver;
    receiver.applicativeType = "x";
    receiver.alive = &model->Param("alive");
    receiver.SetObject(ObjectOf(*model, "q"));
    EXPECT_TRUE(receiver.CanReceive(clipboard));
    model->Param("alive").SetValue(1.0);
    model->JournalParam("q");
    EXPECT_TRUE(receiver.Receive(clipboard));
    EXPECT_EQ(model->Param("q").GetValue(), 8.0);
    // A paste follows the same pattern as a load from a file: one gesture around one change, with
    // "alive" put back afterwards.
    EXPECT_EQ(model->journal, (std::vector<std::string>{"q begin", "q = 8", "q end"}));
    EXPECT_EQ(model->Param("alive").GetValue(), 1.0);

    receiver.SetObject(ObjectOf(*model, "s"));
    // The data type of a string gives another entry name, so nothing on the clipboard matches,
    // although the applicative type is still "x".
    EXPECT_FALSE(receiver.CanReceive(clipboard));
    EXPECT_FALSE(receiver.Receive(clipboard));
    EXPECT_STREQ(model->String("s").GetValue(), "text");
    receiver.Disconnect();
    EXPECT_FALSE(receiver.Receive(clipboard));
}

TEST(ObjectDataTypeTest, AnObjectOfNoKnownKindHasNone)
{
    // Null is a permitted argument and gives a null type.
    EXPECT_EQ(DataModel::GetObjectDataType(nullptr), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing
