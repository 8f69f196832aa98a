// Recorded fragments of skin XML and their replays: templates, repeated content and recorded
// collection content are all stored as such a fragment and played back into a parser.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

class IParserElementHandler;
class IParsedTemplateInstance;
class CExpansionBudget;

// One recorded fragment. Counts its live instances; it must outlive all of them.
class IParsedTemplate
{
public:
    // A new replay (the caller owns it) whose parameters are the fragment's defaults with every
    // attribute of instanceAttributes set over them. handler receives the replayed elements.
    [[nodiscard]] virtual IParsedTemplateInstance*
    CreateInstance(const Containers::IConstNamedAttributes& instanceAttributes,
                   IParserElementHandler* handler) = 0;
    // The number of instances of this fragment that exist now.
    [[nodiscard]] virtual int GetInstancesCount() const = 0;
    virtual ~IParsedTemplate() {}
};

// One replay. Play emits the recorded elements, with the parameters written into their
// attribute values, until the end or until the inner-content marker; a later Play goes on after
// the marker.
class IParsedTemplateInstance
{
public:
    // True when the whole fragment has been played; false when it stopped at the marker.
    virtual bool Play() = 0;
    // A new char[] (the caller deletes it) holding text with this instance's parameters written
    // in; null for a null text.
    [[nodiscard]] virtual char* ExpandParameters(const char* text) const = 0;
    [[nodiscard]] virtual IParsedTemplate* GetTemplate() const = 0;
    // Limits the parameter expansion of every replayed value to budget (borrowed; null for no
    // limit). A value over the budget is left unexpanded and the budget reports it.
    virtual void SetExpansionBudget(CExpansionBudget* budget) = 0;
    virtual ~IParsedTemplateInstance() {}
};

// A store of fragments by id (byte-wise, case-sensitive).
class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    // Null when absent.
    [[nodiscard]] virtual IParsedTemplate* FindTemplate(const char* id) const = 0;
    // Takes the fragment out of the store and hands it to the caller; null when absent.
    [[nodiscard]] virtual IParsedTemplate* DetachTemplate(const char* id) = 0;
    virtual ~IParsedTemplatesMap() {}
};

} // namespace Mirren::AppEngine
