// The core filter's running state as a custom property value.
#include "Mirren/Audio/Plugin/DSPStatePropertyValue.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

#include <cstring>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// Keeps a filter state as an XML document and moves it between streams as one string entry. Other
// code fills and reads the document through the stream pointers GetInterface gives out. Serialize
// prints the document to text, DeSerialize parses such text back, and IsEqual compares two printed
// texts.
constexpr const char* kRootName = "Root";
constexpr const char* kDataEntry = "data";

[[nodiscard]] std::unique_ptr<char[]> PrintDocument(const Serialization::CXmlDataObject& document)
{
    // The result of ToText is dropped; a pointer still null afterwards is what callers treat as
    // empty text. The buffer is released with delete[].
    char* text = nullptr;
    static_cast<void>(document.ToText(text));
    return std::unique_ptr<char[]>(text);
}

} // namespace

CDSPStatePropertyValue::CDSPStatePropertyValue() : document(kRootName) {}

const void* CDSPStatePropertyValue::GetInterface(const char* id) const
{
    if (Core::StringEquals(id, kWriteStreamId))
        return static_cast<const Serialization::IWriteDataStream*>(&document);
    if (Core::StringEquals(id, kReadStreamId))
        return static_cast<const Serialization::IReadDataStream*>(&document);
    return nullptr;
}

void* CDSPStatePropertyValue::GetInterface(const char* id)
{
    // The cast selects the exact stream interface before the pointer becomes void*, since the
    // caller can only cast back to that same type.
    if (Core::StringEquals(id, kWriteStreamId))
        return static_cast<Serialization::IWriteDataStream*>(&document);
    if (Core::StringEquals(id, kReadStreamId))
        return static_cast<Serialization::IReadDataStream*>(&document);
    return nullptr;
}

bool CDSPStatePropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    const std::unique_ptr<char[]> text = PrintDocument(document);
    return stream.WriteString(kDataEntry, text != nullptr ? text.get() : "");
}

bool CDSPStatePropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    char* read = nullptr;
    if (!stream.ReadString(kDataEntry, read))
    {
        if (!stream.IsIncremental())
            document.Clear();
        return stream.IsIncremental();
    }
    const std::unique_ptr<char[]> text(read);
    // A null text skips Parse, so the document keeps its content; the result is then the same as
    // for text that does not parse.
    if (text != nullptr && document.Parse(text.get()))
        return true;
    return stream.IsIncremental();
}

DataModel::Objects::IDynamicPropertyValue* CDSPStatePropertyValue::Clone() const
{
    return new CDSPStatePropertyValue(*this);
}

bool CDSPStatePropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    // IDynamicPropertyValue is a virtual base, from which static_cast cannot go down; a value of
    // another class gives null and counts as unequal.
    const auto* const state = dynamic_cast<const CDSPStatePropertyValue*>(&other);
    if (state == nullptr)
        return false;
    // Comparing a value with itself needs no printing.
    if (state == this)
        return true;
    const std::unique_ptr<char[]> mine = PrintDocument(document);
    const std::unique_ptr<char[]> theirs = PrintDocument(state->document);
    // A null text compares equal to an empty one.
    return std::strcmp(mine != nullptr ? mine.get() : "", theirs != nullptr ? theirs.get() : "") ==
           0;
}

} // namespace Mirren::Audio::Plugin

MIRREN_REGISTER_CLASS(Mirren::Audio::Plugin::CDSPStatePropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
