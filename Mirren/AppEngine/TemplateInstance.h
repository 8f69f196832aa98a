// Replays of recorded template trees into a parser: one instance object per node being played,
// so that a replay can stop at the inner-content marker and go on later.
#pragma once

#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/Containers/NamedAttributes.h"

#include <memory>

namespace Mirren::AppEngine
{

class CTemplateNode;
class CTemplateRootNode;

// Plays one node: its start (parameters written into its attribute values), its children one by
// one, its end. Owned by whoever created it; the node and the handler must outlive it.
class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(IParserElementHandler* handler, CTemplateNode* node,
                                CExpansionBudget* budget);
    virtual ~CParsedTemplateNodeInstance();

    // True when the node's end has been emitted; false when a content node below stopped the
    // play (call again to go on).
    virtual bool Play(const Containers::IConstNamedAttributes& variables);

protected:
    // Steps 2 to 4 of a play: the children from the cursor on, then the end (when emitEnd).
    bool PlayChildren(const Containers::IConstNamedAttributes& variables, bool emitEnd);
    // Goes on with the suspended child; true when it has finished.
    bool ResumeActiveChild(const Containers::IConstNamedAttributes& variables);

    IParserElementHandler* handler;
    CTemplateNode* node;
    CExpansionBudget* budget;

private:
    int childCursor = 0;
    bool hasStarted = false;
    std::unique_ptr<CParsedTemplateNodeInstance> activeChild;
};

// Stands for the inner-content marker: emits nothing and suspends its ancestors.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
    bool Play(const Containers::IConstNamedAttributes& variables) override;
};

// The replay of a whole template with its parameters; the TEMPLATE element itself is never
// emitted. Counts itself among its template's instances while it lives.
class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance,
                                        public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(IParserElementHandler* handler, CTemplateRootNode* root,
                                    const Containers::IConstNamedAttributes& parameters);
    ~CParsedTemplateRootNodeInstance() override;

    bool Play() override;
    using CParsedTemplateNodeInstance::Play;
    [[nodiscard]] char* ExpandParameters(const char* text) const override;
    [[nodiscard]] IParsedTemplate* GetTemplate() const override;
    void SetExpansionBudget(CExpansionBudget* newBudget) override { budget = newBudget; }

private:
    CTemplateRootNode* root;
    Containers::CNamedAttributes parameters;
};

} // namespace Mirren::AppEngine
