// The persistent sub-skin value: its record, its copies and comparison. Registered so that stored
// states make it again.
#include "Mirren/AppEngine/SubSkinPersistentData.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine
{

namespace SubSkinPersistentDataRecord
{

// Stores a sub-skin's source kind, source text and model state as three named entries, and reads
// them back entry by entry. Serialize and DeSerialize share the names below, so renaming one makes
// already stored records lose that entry. IsEqual first recognises the other value through
// FromPropertyValue, then compares states by the text that StateText writes for them.
constexpr const char* kSourceTypeEntry = "srcType";
constexpr const char* kSourceEntry = "src";
constexpr const char* kStateEntry = "state";
constexpr const char* kFileType = "file";
constexpr const char* kStringType = "string";

// The XML text of a state's record; empty when it cannot be written.
std::string StateText(const CModelState& state)
{
    // The state is written into a temporary record whose text serves for comparison, so two states
    // count as equal when they write the same text.
    Serialization::CXmlDataObject record(kStateEntry);
    if (!state.Serialize(record))
        return {};
    char* text = nullptr;
    record.ToText(text);
    // Takes over the buffer from ToText; the returned string is built from it before owned
    // releases it.
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

} // namespace SubSkinPersistentDataRecord

namespace Record = SubSkinPersistentDataRecord;

CSubSkinPersistentData::~CSubSkinPersistentData() = default;

const void* CSubSkinPersistentData::GetInterface(const char* id) const
{
    // Casting const away lets both overloads share one lookup; the result becomes const again on
    // return.
    return const_cast<CSubSkinPersistentData*>(this)->GetInterface(id);
}

void* CSubSkinPersistentData::GetInterface(const char* id)
{
    return Runtime::AnswerInterface<CSubSkinPersistentData, IDynamicPropertyValue>(*this, id);
}

const CSubSkinPersistentData* CSubSkinPersistentData::FromPropertyValue(
    const DataModel::Objects::IDynamicPropertyValue& propertyValue)
{
    // GetInterface returns an untyped pointer, so this cast holds only while kClassId is answered
    // with a CSubSkinPersistentData pointer and not with one to a base.
    return static_cast<const CSubSkinPersistentData*>(propertyValue.GetInterface(kClassId));
}

bool CSubSkinPersistentData::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Stays false for an index such as 2, which makes the final result false although the source
    // and the state are still written.
    bool isTypeWritten = false;
    if (sourceIndex == kFileSource)
        isTypeWritten = stream.WriteString(Record::kSourceTypeEntry, Record::kFileType);
    else if (sourceIndex == kInlineSource)
        isTypeWritten = stream.WriteString(Record::kSourceTypeEntry, Record::kStringType);
    // Each result has its own variable so that a failed entry does not keep the later ones from
    // being written, as a chain of calls joined by && would.
    const bool isSourceWritten = stream.WriteString(Record::kSourceEntry, sourceText.c_str());
    const bool isStateWritten = stream.WriteObject(Record::kStateEntry, modelState);
    return isTypeWritten && isSourceWritten && isStateWritten;
}

bool CSubSkinPersistentData::DeSerialize(Serialization::IReadDataStream& stream)
{
    char* read = nullptr;
    if (stream.ReadString(Record::kSourceTypeEntry, read))
    {
        const std::unique_ptr<char[]> owned(read);
        if (read != nullptr && Core::StringEquals(read, Record::kFileType))
            sourceIndex = kFileSource;
        else if (read != nullptr && Core::StringEquals(read, Record::kStringType))
            sourceIndex = kInlineSource;
    }
    // Cleared because the first buffer has been released by now and the pointer must not be taken
    // for a new text.
    read = nullptr;
    const bool isSourceRead = stream.ReadString(Record::kSourceEntry, read);
    if (isSourceRead)
    {
        const std::unique_ptr<char[]> owned(read);
        SetSourceText(read);
    }
    const bool isStateRead = stream.ReadObject(Record::kStateEntry, modelState);
    // The source type does not count here. With "src" read and "state" absent, the result is true
    // for an incremental stream and false for another.
    return (isSourceRead && isStateRead) || stream.IsIncremental();
}

DataModel::Objects::IDynamicPropertyValue* CSubSkinPersistentData::Clone() const
{
    return new CSubSkinPersistentData(*this);
}

bool CSubSkinPersistentData::IsEqual(const IDynamicPropertyValue& other) const
{
    const CSubSkinPersistentData* const value = FromPropertyValue(other);
    if (value == nullptr)
        return false;
    if (value == this)
        return true;
    // The cheap comparisons come first, since the last step writes out both model states in full.
    if (value->sourceIndex != sourceIndex || !(value->sourceText == sourceText))
        return false;
    return Record::StateText(modelState) == Record::StateText(value->modelState);
}

} // namespace Mirren::AppEngine

MIRREN_REGISTER_CLASS(Mirren::AppEngine::CSubSkinPersistentData,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
