// Recorded template trees: copying, replay creation and their stored form.
#include "Mirren/AppEngine/TemplateNode.h"

#include "Mirren/AppEngine/TemplateInstance.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/NamedAttributesSerializer.h"
#include "Mirren/Serialization/SerializableNamedAttributes.h"

#include <string>

namespace Mirren::AppEngine
{

namespace
{

// Holds a recorded template as a tree of nodes that own their children, and starts replays of it.
// The root's CreateInstance merges parameters and returns a replay that has not begun; a child's
// CreateInstance plays the child at once and returns an instance only when it has to be resumed.
// Serialize and DeSerialize mirror each other by entry name, with the children numbered from 0 up
// to the stored count.
constexpr const char* kIdAttribute = "id";

// For example, "child" and 2 give "child2".
std::string IndexedEntry(const char* name, int index)
{
    return std::string(name) + std::to_string(index);
}

} // namespace

CTemplateNode::CTemplateNode() = default;

CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes)
    : name(name), attributes(attributes)
{
}

// Children are held by unique_ptr, so each is copied through this same constructor, which
// duplicates the whole subtree and shares no node with the original.
CTemplateNode::CTemplateNode(const CTemplateNode& other)
    : name(other.name), attributes(other.attributes), isContentNode(other.isContentNode)
{
    children.reserve(other.children.size());
    for (const auto& child : other.children)
        children.push_back(std::make_unique<CTemplateNode>(*child));
}

CTemplateNode::~CTemplateNode() = default;

void CTemplateNode::AppendChild(std::unique_ptr<CTemplateNode> child)
{
    if (child != nullptr)
        children.push_back(std::move(child));
}

// Null means the child has been played to its end; otherwise the caller owns the returned instance
// and must call Play on it again.
CParsedTemplateNodeInstance*
CTemplateNode::CreateInstance(const Containers::IConstNamedAttributes& variables,
                              IParserElementHandler* handler, CExpansionBudget* budget)
{
    // Returned without being played: the mere presence of an instance is what makes the parent
    // stop here.
    if (isContentNode)
        return new CParsedTemplateContentNodeInstance(handler, this, budget);
    // Held by unique_ptr, so a finished instance is destroyed on return and only a suspended one
    // is released to the caller.
    auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, this, budget);
    if (instance->Play(variables))
        return nullptr;
    return instance.release();
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The node's own entries decide its result; its children are written after them. The
    // attributes are written as CSerializableNamedAttributes reads them back.
    bool isWritten = stream.WriteString("name", name.c_str());
    // The write stands before && so that it still takes place when an earlier entry failed; the
    // order below is the same.
    isWritten = stream.WriteBool("contentNode", isContentNode) && isWritten;
    isWritten =
        stream.WriteObject("attributes", Serialization::CNamedAttributesSerializer(&attributes)) &&
        isWritten;
    const int32_t childCount = static_cast<int32_t>(children.size());
    isWritten = stream.WriteInt32("childrenCount", childCount) && isWritten;
    for (int32_t i = 0; i < childCount; ++i)
        (void)stream.WriteObject(IndexedEntry("child", i).c_str(), *children[i]);
    return isWritten;
}

bool CTemplateNode::DeSerialize(Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    const bool isNameRead = stream.ReadString("name", text);
    // The buffer itself is handed to name, so it is not freed here.
    if (isNameRead)
        name.Adopt(text);
    const bool isContentRead = stream.ReadBool("contentNode", isContentNode);
    // Reading into the view fills this node's own attributes through the pointer.
    Serialization::CSerializableNamedAttributes attributesView(&attributes);
    const bool isAttributesRead = stream.ReadObject("attributes", attributesView);
    int32_t childCount = 0;
    const bool isCountRead = stream.ReadInt32("childrenCount", childCount);
    bool isRead = isNameRead && isContentRead && isAttributesRead && isCountRead;
    // Children are read only after all four own entries were. A count of 0 is a complete node
    // without children, and a negative one is treated alike.
    if (!isRead || childCount <= 0)
        return isRead;
    for (int32_t i = 0; i < childCount; ++i)
    {
        auto child = std::make_unique<CTemplateNode>();
        // A child that cannot be read is left out and the rest are still tried. With a count of 3
        // and "child1" failing, the node gets child0 and child2 and the result is false. Children
        // are appended, so the node should have none beforehand.
        if (stream.ReadObject(IndexedEntry("child", i).c_str(), *child))
            children.push_back(std::move(child));
        else
            isRead = false;
    }
    return isRead;
}

CTemplateRootNode::CTemplateRootNode(const char* id,
                                     const Containers::IConstNamedAttributes& attributes)
    : CTemplateNode(id, attributes)
{
    // The id is already the node's name; left among the attributes it would become a default
    // parameter of each replay.
    this->attributes.RemoveValue(kIdAttribute);
}

CTemplateRootNode::CTemplateRootNode(const CTemplateRootNode& other) : CTemplateNode(other)
{
    // Removed again for the copy, since DeSerialize fills the attributes with whatever was stored.
    attributes.RemoveValue(kIdAttribute);
}

CTemplateRootNode::~CTemplateRootNode() = default;

IParsedTemplateInstance*
CTemplateRootNode::CreateInstance(const Containers::IConstNamedAttributes& instanceAttributes,
                                  IParserElementHandler* handler)
{
    // The template's attributes go in first as defaults and the instance's are set over them:
    // color=red, size=2 with an instance's color=blue gives color=blue, size=2. An id given by the
    // instance does stay a parameter.
    Containers::CNamedAttributes parameters(attributes);
    Containers::ForEachAttribute(instanceAttributes, [&](const char* key, const char* value)
                                 { parameters.SetValue(key, value); });
    // Not played yet, unlike a child's instance, so the caller can set an expansion budget before
    // the first Play.
    return new CParsedTemplateRootNodeInstance(handler, this, parameters);
}

} // namespace Mirren::AppEngine
