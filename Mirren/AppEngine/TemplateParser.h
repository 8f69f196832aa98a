// Records TEMPLATE bodies (and REPEAT bodies and recorded collection content) as trees of
// elements and keeps them by id, ready to be replayed into a parser.
#pragma once

#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/Core/CharString.h"

#include <deque>
#include <memory>

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class CTemplateNode;
class CTemplateRootNode;

// One recorder with its store. The template tag opens a template ("TEMPLATE", "REPEAT" or
// empty), the content tag marks where an instance element's children go ("TEMPLATE_INNER_CONTENT"
// or empty). Belongs to one parser and its thread.
class CTemplateParser
{
public:
    // The store: template id (byte-wise, case-sensitive) to an owned root node. Stored form:
    // "itemsCount", then "item0", "item1"... each a named pointer ("name", "value").
    class CTemplatesMap : public virtual IParsedTemplatesMap
    {
    public:
        CTemplatesMap();
        ~CTemplatesMap() override;
        CTemplatesMap(const CTemplatesMap&) = delete;
        CTemplatesMap& operator=(const CTemplatesMap&) = delete;

        [[nodiscard]] IParsedTemplate* FindTemplate(const char* id) const override;
        [[nodiscard]] IParsedTemplate* DetachTemplate(const char* id) override;
        [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
        // Items whose id is stored already are discarded; the stored ones stay.
        [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

        // Stores node under id unless id is present: false then, and node is deleted.
        bool Insert(const char* id, std::unique_ptr<CTemplateRootNode> node);
        [[nodiscard]] CTemplateRootNode* Find(const char* id) const;
        [[nodiscard]] int GetCount() const;
        // Deep copies of every template of other, added under the same ids.
        void AddCopiesOf(const CTemplatesMap& other);
        void Clear();

    private:
        struct CMap;
        std::unique_ptr<CMap> map;
    };

    CTemplateParser(const char* templateTag, const char* contentTag, Core::IMessageLog* log);
    virtual ~CTemplateParser();
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;

    // Starts recording the template named by attributes' "id" (already expanded by the caller).
    // False, with an error logged, when "id" is missing or already stored; the content that
    // follows is then read and dropped.
    virtual bool BeginTemplate(const Containers::IConstNamedAttributes& attributes);
    // Closes the template being recorded; always true.
    virtual bool EndTemplate();
    // Elements inside the template being recorded, attributes as read.
    virtual void RecordElementStart(const char* name,
                                    const Containers::IConstNamedAttributes& attributes);
    virtual void RecordElementEnd(const char* name);
    // Stores a new template (id left out of its defaults) and starts recording it; false when id
    // is stored already.
    virtual bool AddTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);

    // Deletes every template and ends any recording.
    void Reset();
    // Ends the recording in progress where it stands, keeping what was recorded.
    void AbandonRecording();
    // Reset, then deep copies of every template of other.
    void CopyTemplatesFrom(const CTemplateParser& other);

    [[nodiscard]] CTemplatesMap& GetTemplatesMap() noexcept { return templates; }
    [[nodiscard]] const CTemplatesMap& GetTemplatesMap() const noexcept { return templates; }
    // Open recorded elements, the template's own root included; 0 when nothing is recorded.
    [[nodiscard]] int GetRecordingDepth() const noexcept
    {
        return static_cast<int>(recordingStack.size());
    }
    // Elements named by the template tag that are open inside the template being recorded.
    [[nodiscard]] int GetNestedTemplateDepth() const noexcept { return nestedTemplateDepth; }
    [[nodiscard]] const char* GetTemplateTag() const noexcept { return templateTag.c_str(); }

private:
    void Log(int32_t type, const Core::CCharString& message) const;

    CTemplatesMap templates;
    Core::IMessageLog* log;
    std::deque<CTemplateNode*> recordingStack;
    Core::CCharString templateTag;
    Core::CCharString contentTag;
    bool isContentUsed = false;
    int nestedTemplateDepth = 0;
};

} // namespace Mirren::AppEngine
