// The recorded tree of a template: one node per element read inside a TEMPLATE (or a REPEAT, or
// recorded collection content), kept with its attributes as read, before any expansion.
#pragma once

#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"

#include <memory>
#include <vector>

namespace Mirren::AppEngine
{

class CParsedTemplateNodeInstance;

// One recorded element and its children, in document order. A content node stands for the
// inner-content marker: replaying it stops the replay until the instance element's children
// have been read.
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    CTemplateNode();
    // Copies the attributes; no children, not a content node.
    CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes);
    // Deep: every child is copied.
    CTemplateNode(const CTemplateNode& other);
    CTemplateNode& operator=(const CTemplateNode&) = delete;
    ~CTemplateNode() override;

    // A content node gives a new content instance that plays nothing. Any other node is played
    // at once into handler with variables as parameters: null when the play completed, else the
    // suspended instance (the caller owns it).
    [[nodiscard]] virtual CParsedTemplateNodeInstance*
    CreateInstance(const Containers::IConstNamedAttributes& variables,
                   IParserElementHandler* handler, CExpansionBudget* budget);

    [[nodiscard]] const char* GetName() const noexcept { return name.c_str(); }
    [[nodiscard]] const Containers::CNamedAttributes& GetAttributes() const noexcept
    {
        return attributes;
    }
    [[nodiscard]] bool IsContentNode() const noexcept { return isContentNode; }
    void SetContentNode(bool isContent) noexcept { isContentNode = isContent; }
    [[nodiscard]] int GetChildCount() const noexcept { return static_cast<int>(children.size()); }
    [[nodiscard]] CTemplateNode* GetChild(int index) const { return children[index].get(); }
    // Takes the child.
    void AppendChild(std::unique_ptr<CTemplateNode> child);

    // Entries "name", "contentNode", "attributes", "childrenCount", then "child0", "child1"...
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    Core::CCharString name;
    Containers::CNamedAttributes attributes;

private:
    std::vector<std::unique_ptr<CTemplateNode>> children;
    bool isContentNode = false;
};

// The TEMPLATE element itself: its name is the template id, its attributes (without "id") are
// the parameter defaults. Counts the root instances that exist.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    CTemplateRootNode() = default;
    // The attribute "id" is left out of the copy.
    CTemplateRootNode(const char* id, const Containers::IConstNamedAttributes& attributes);
    CTemplateRootNode(const CTemplateRootNode& other);
    ~CTemplateRootNode() override;

    [[nodiscard]] IParsedTemplateInstance*
    CreateInstance(const Containers::IConstNamedAttributes& instanceAttributes,
                   IParserElementHandler* handler) override;
    [[nodiscard]] int GetInstancesCount() const override { return liveInstances; }

    // Called by the root instances only.
    void AddInstance() noexcept { ++liveInstances; }
    void RemoveInstance() noexcept { --liveInstances; }

private:
    using CTemplateNode::CreateInstance;

    int liveInstances = 0;
};

} // namespace Mirren::AppEngine
