// Helpers shared by the XML document tests: documents as texts and the small objects whose
// printed forms the tests compare.
#pragma once

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Serialization::Testing
{

// What every document the system creates starts with.
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline std::string PrintDocument(const CXmlDataObject& document)
{
    char* text = nullptr;
    EXPECT_TRUE(document.ToText(text));
    const std::unique_ptr<char[]> owner(text);
    return text == nullptr ? std::string("(null)") : std::string(text);
}

// The document's text without its declaration, when it has one.
inline std::string PrintBody(const CXmlDataObject& document)
{
    const std::string text = PrintDocument(document);
    if (text.rfind(kXmlDeclaration, 0) != 0)
        return text;
    return text.substr(std::char_traits<char>::length(kXmlDeclaration));
}

// A text read from a stream, "(failed)" when the read failed.
inline std::string ReadText(IReadDataStream& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return "(failed)";
    const std::unique_ptr<char[]> owner(text);
    return text == nullptr ? std::string("(null)") : std::string(text);
}

// The Int32 count = 2, the double gain = 0.5 and the object inner with the text label = a.
inline bool WriteSample(IWriteDataStream& stream)
{
    const CWriteFunction inner([](IWriteDataStream& nested)
                               { return nested.WriteString("label", "a"); });
    return stream.WriteInt32("count", 2) && stream.WriteDouble("gain", 0.5) &&
           stream.WriteObject("inner", inner);
}

} // namespace Mirren::Serialization::Testing
