// Recording template trees and keeping them by id.
#include "Mirren/AppEngine/TemplateParser.h"

#include "Mirren/AppEngine/TemplateNode.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/SerializableNamedPointer.h"

#include <string>

namespace Mirren::AppEngine
{

// Maps a template id to the root node that owns its recorded tree. CTemplatesMap wraps this map
// with lookup, detaching, copying and storage, and CTemplateParser fills it. AddTemplate inserts a
// root here and pushes a plain pointer to it on recordingStack; RecordElementStart and
// RecordElementEnd then grow the tree below that pointer until EndTemplate pops the root. The
// stack never owns a node, so its pointers are good only while the tree they point into is stored.
struct CTemplateParser::CTemplatesMap::CMap
{
    Core::TStringKeyMap<std::unique_ptr<CTemplateRootNode>> nodes;
};

CTemplateParser::CTemplatesMap::CTemplatesMap() : map(std::make_unique<CMap>()) {}

CTemplateParser::CTemplatesMap::~CTemplatesMap() = default;

CTemplateRootNode* CTemplateParser::CTemplatesMap::Find(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const auto found = Core::FindText(map->nodes, id);
    return found == map->nodes.end() ? nullptr : found->second.get();
}

IParsedTemplate* CTemplateParser::CTemplatesMap::FindTemplate(const char* id) const
{
    return Find(id);
}

IParsedTemplate* CTemplateParser::CTemplatesMap::DetachTemplate(const char* id)
{
    if (id == nullptr)
        return nullptr;
    const auto found = Core::FindText(map->nodes, id);
    if (found == map->nodes.end())
        return nullptr;
    // The node must be released before the entry is erased, since erasing an entry that still owns
    // it would delete the tree. The caller owns the result from here on.
    CTemplateRootNode* node = found->second.release();
    map->nodes.erase(found);
    return node;
}

bool CTemplateParser::CTemplatesMap::Insert(const char* id, std::unique_ptr<CTemplateRootNode> node)
{
    if (id == nullptr || node == nullptr || Find(id) != nullptr)
        return false;
    map->nodes.emplace(Core::CCharString(id), std::move(node));
    return true;
}

int CTemplateParser::CTemplatesMap::GetCount() const
{
    return static_cast<int>(map->nodes.size());
}

void CTemplateParser::CTemplatesMap::AddCopiesOf(const CTemplatesMap& other)
{
    for (const auto& [id, node] : other.map->nodes)
        (void)Insert(id.c_str(), std::make_unique<CTemplateRootNode>(*node));
}

void CTemplateParser::CTemplatesMap::Clear()
{
    map->nodes.clear();
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (!stream.WriteInt32("itemsCount", static_cast<int32_t>(map->nodes.size())))
        return false;
    // Items are numbered in the map's own order, so two templates give "item0" and "item1". The
    // numbers carry no meaning beyond this stream, because each item stores its template id too.
    int index = 0;
    for (const auto& [id, node] : map->nodes)
    {
        const Serialization::TSerializableNamedPointer<CTemplateRootNode> item(id.c_str(),
                                                                               node.get());
        if (!stream.WriteObject(("item" + std::to_string(index)).c_str(), item))
            return false;
        ++index;
    }
    return true;
}

bool CTemplateParser::CTemplatesMap::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt32("itemsCount", count))
        return false;
    // A count of zero or less reads nothing and succeeds. When an item fails to read, the ones
    // before it stay in the map.
    for (int32_t i = 0; i < count; ++i)
    {
        // The named pointer only refers to an existing object, so an empty root has to be there
        // first for the stream to fill.
        auto node = std::make_unique<CTemplateRootNode>();
        Serialization::TSerializableNamedPointer<CTemplateRootNode> item(nullptr, node.get());
        if (!stream.ReadObject(("item" + std::to_string(i)).c_str(), item))
            return false;
        (void)Insert(item.GetName(), std::move(node));
    }
    return true;
}

CTemplateParser::CTemplateParser(const char* templateTag, const char* contentTag,
                                 Core::IMessageLog* log)
    : log(log), templateTag(templateTag), contentTag(contentTag)
{
}

CTemplateParser::~CTemplateParser() = default;

void CTemplateParser::Log(int32_t type, const Core::CCharString& message) const
{
    if (log != nullptr)
        log->Log(type, message.c_str(), Core::kMessageLevelEssential);
}

bool CTemplateParser::BeginTemplate(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
    {
        Log(Core::kMessageTypeError, "id attribute missing in template definition.");
        return false;
    }
    if (!AddTemplate(id, attributes))
    {
        Core::CCharString message("'");
        message.Append(id);
        message.Append("': template already defined.");
        Log(Core::kMessageTypeError, message);
        return false;
    }
    return true;
}

bool CTemplateParser::AddTemplate(const char* id,
                                  const Containers::IConstNamedAttributes& attributes)
{
    auto node = std::make_unique<CTemplateRootNode>(id, attributes);
    // The plain pointer is taken before the move, because node is empty afterwards.
    CTemplateRootNode* stored = node.get();
    if (!templates.Insert(id, std::move(node)))
        return false;
    recordingStack.push_back(stored);
    return true;
}

void CTemplateParser::RecordElementStart(const char* name,
                                         const Containers::IConstNamedAttributes& attributes)
{
    // Counted even when nothing is being recorded, because RecordElementEnd counts down under the
    // same condition; the two must stay balanced.
    if (!templateTag.IsEmpty() && templateTag.Equals(name))
        ++nestedTemplateDepth;
    if (recordingStack.empty())
        return;
    auto node = std::make_unique<CTemplateNode>(name, attributes);
    // A content tag inside a nested template belongs to that inner template, so here it is
    // recorded as an ordinary element.
    if (!contentTag.IsEmpty() && contentTag.Equals(name) && nestedTemplateDepth == 0)
    {
        if (!isContentUsed)
        {
            node->SetContentNode(true);
            isContentUsed = true;
        }
        else
        {
            Core::CCharString message(contentTag);
            message.Append(": cannot be used multiple times within a TEMPLATE");
            Log(Core::kMessageTypeWarning, message);
        }
    }
    // The new node becomes a child of the innermost open element and then the innermost one
    // itself. With A inside the root and B inside A, the stack is root, A, B; the end of B leaves
    // root, A.
    CTemplateNode* recorded = node.get();
    recordingStack.back()->AppendChild(std::move(node));
    recordingStack.push_back(recorded);
}

void CTemplateParser::RecordElementEnd(const char* name)
{
    if (!recordingStack.empty())
        recordingStack.pop_back();
    if (!templateTag.IsEmpty() && templateTag.Equals(name))
        --nestedTemplateDepth;
}

bool CTemplateParser::EndTemplate()
{
    if (!recordingStack.empty())
        recordingStack.pop_back();
    // The single use of the content tag is counted per template, so the next one starts afresh.
    isContentUsed = false;
    return true;
}

void CTemplateParser::Reset()
{
    // The stack goes first, as its pointers lead into the trees that the next line deletes.
    recordingStack.clear();
    templates.Clear();
    nestedTemplateDepth = 0;
    isContentUsed = false;
}

void CTemplateParser::AbandonRecording()
{
    recordingStack.clear();
    nestedTemplateDepth = 0;
    isContentUsed = false;
}

void CTemplateParser::CopyTemplatesFrom(const CTemplateParser& other)
{
    // Copying from itself would empty the source in Reset before anything was copied.
    if (&other == this)
        return;
    Reset();
    templates.AddCopiesOf(other.templates);
}

} // namespace Mirren::AppEngine
