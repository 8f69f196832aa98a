// Replaying recorded template trees, node by node, with a stop at the inner-content marker.
#include "Mirren/AppEngine/TemplateInstance.h"

#include "Mirren/AppEngine/ExpansionBudget.h"
#include "Mirren/AppEngine/ParserElementHandler.h"
#include "Mirren/AppEngine/TemplateNode.h"
#include "Mirren/Core/CharString.h"

#include <cstring>

namespace Mirren::AppEngine
{

namespace
{

// Replays a recorded tree into a handler as element starts and ends, with parameters expanded in
// the attribute values. The replay is resumable: each instance keeps a child cursor and at most
// one suspended child, so the suspended instances form a chain from the root down to the content
// marker. A false from Play means the marker was reached; the next Play goes down that chain,
// finishes the marker and continues with its following siblings.
constexpr char kParameterDelimiter = '$';

// A budget, when there is one, does the expansion in place of the variables' own. The result is
// ignored either way, and the text is used as the call left it.
void ExpandWithin(CExpansionBudget* budget, const Containers::IConstNamedAttributes& variables,
                  Core::CCharString& text)
{
    if (budget != nullptr)
        (void)budget->Expand(variables, text);
    else
        (void)variables.ExpandDelimitedVariables(text, kParameterDelimiter);
}

} // namespace

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler* handler,
                                                         CTemplateNode* node,
                                                         CExpansionBudget* budget)
    : handler(handler), node(node), budget(budget)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

bool CParsedTemplateNodeInstance::Play(const Containers::IConstNamedAttributes& variables)
{
    // The start is emitted on the first call alone; later calls only resume, so a suspended
    // element is not opened twice.
    if (!hasStarted)
    {
        hasStarted = true;
        Containers::CNamedAttributes expanded;
        Core::CCharString value;
        Containers::ForEachAttribute(node->GetAttributes(),
                                     [&](const char* name, const char* text)
                                     {
                                         // Without a parameter in it a value is as read.
                                         if (text == nullptr ||
                                             std::strchr(text, kParameterDelimiter) == nullptr)
                                         {
                                             expanded.SetValue(name, text);
                                             return;
                                         }
                                         // The one buffer serves all attributes in turn; Assign
                                         // replaces the previous text before expanding.
                                         value.Assign(text);
                                         ExpandWithin(budget, variables, value);
                                         expanded.SetValue(name, value.c_str());
                                     });
        (void)handler->OnPlayedElementStart(node->GetName(), expanded);
    }
    else if (!ResumeActiveChild(variables))
    {
        return false;
    }
    return PlayChildren(variables, true);
}

bool CParsedTemplateNodeInstance::ResumeActiveChild(
    const Containers::IConstNamedAttributes& variables)
{
    // Having nothing suspended counts as finished, which lets the root's first Play go straight on
    // to its children.
    if (activeChild == nullptr)
        return true;
    if (!activeChild->Play(variables))
        return false;
    activeChild.reset();
    return true;
}

bool CParsedTemplateNodeInstance::PlayChildren(const Containers::IConstNamedAttributes& variables,
                                               bool emitEnd)
{
    // With children A, marker, B, the first pass plays A, keeps the marker's instance and returns
    // false with the cursor at 2. The next call finishes the marker, plays B and emits the end.
    while (childCursor < node->GetChildCount())
    {
        if (activeChild != nullptr)
            return false;
        CTemplateNode* child = node->GetChild(childCursor);
        // Advanced before the child is created, so a resumed play goes on with the next sibling
        // and does not repeat the suspended one.
        ++childCursor;
        // CreateInstance plays an ordinary child at once and returns null when it finished; a
        // non-null result is a child that is suspended.
        activeChild.reset(child->CreateInstance(variables, handler, budget));
    }
    // Catches a suspended last child, for which the loop ends before its own check can run.
    if (activeChild != nullptr)
        return false;
    if (emitEnd)
        (void)handler->OnElementEnd(node->GetName());
    return true;
}

// Reached when the replay resumes, since CreateInstance hands the marker back unplayed. Returning
// true then releases the ancestors.
bool CParsedTemplateContentNodeInstance::Play(const Containers::IConstNamedAttributes&)
{
    return true;
}

// Starts without a budget. Children receive the budget held when they are created, so
// SetExpansionBudget has to come before Play to cover the whole replay.
CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(
    IParserElementHandler* handler, CTemplateRootNode* root,
    const Containers::IConstNamedAttributes& parameters)
    : CParsedTemplateNodeInstance(handler, root, nullptr), root(root), parameters(parameters)
{
    root->AddInstance();
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    root->RemoveInstance();
}

bool CParsedTemplateRootNodeInstance::Play()
{
    // The base Play is bypassed, so no start is emitted. Once finished, another call emits nothing
    // and returns true.
    if (!ResumeActiveChild(parameters))
        return false;
    return PlayChildren(parameters, false);
}

char* CParsedTemplateRootNodeInstance::ExpandParameters(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    Core::CCharString expanded(text);
    ExpandWithin(budget, parameters, expanded);
    // Duplicated because expanded is destroyed on return; the caller owns the result.
    return expanded.Duplicate();
}

IParsedTemplate* CParsedTemplateRootNodeInstance::GetTemplate() const
{
    return root;
}

} // namespace Mirren::AppEngine
