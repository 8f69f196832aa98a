// The core filter's running state (the phase of a rotating effect, say) as a custom property
// value: an XML document holding a serialized copy of it, which the user interface can keep,
// copy and hand back.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Serialization/XmlDataObject.h"

namespace Mirren::Audio::Plugin
{

// Stored as the string entry "data", the document as compact XML text. Not locked: the property
// that holds it orders its uses.
class CDSPStatePropertyValue final : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // Stored data and the object factory name the class by this id, so it never changes.
    static constexpr const char* kClassId = "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}";
    // GetInterface gives the document as an IWriteDataStream* (cast back to exactly that).
    static constexpr const char* kWriteStreamId = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";
    // GetInterface gives the document as an IReadDataStream*.
    static constexpr const char* kReadStreamId = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";

    // An empty document with the root "Root".
    CDSPStatePropertyValue();
    CDSPStatePropertyValue(const CDSPStatePropertyValue& other) : document(other.document) {}
    CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;

    // The two stream ids above; null for any other id (the const form answers with const
    // streams).
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // "data" = the document's text; the result is that of the write.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // True when "data" parsed. A missing "data" clears the document in a complete stream and
    // keeps it in an incremental one; a text that does not parse leaves the document empty. In
    // both cases the result is the stream's IsIncremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // Another DSP state value whose document prints the same text.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    [[nodiscard]] Serialization::CXmlDataObject& GetDocument() noexcept { return document; }

private:
    Serialization::CXmlDataObject document;
};

} // namespace Mirren::Audio::Plugin
