// Element definitions of a skin: DEFINE declares a new element name standing for a base element
// with default attributes, UNDEFINE removes it again.
#pragma once

#include "Mirren/Serialization/Serialize.h"

#include <memory>

namespace Mirren::Containers
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

// A chain of definitions (a name based on a defined name, and so on) is followed at most this
// deep; a longer one, a cycle among them, fails its element.
inline constexpr int kMaxDefinitionChain = 32;

// Declared names (byte-wise, case-sensitive) to their attributes, "base_type" included. Stored
// form: "itemsCount", then "item0", "item1"... each a named pointer ("name", "value"). Belongs
// to one parser and its thread.
class CDefineParser : public virtual Serialization::ISerializable
{
public:
    // log (borrowed, null allowed) receives the definition problems.
    explicit CDefineParser(Core::IMessageLog* log);
    ~CDefineParser() override;
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;

    // An element read inside DEFINE: declares name, replacing (with a warning) a declaration of
    // the same name.
    virtual void OnDefinitionElement(const char* name,
                                     const Containers::IConstNamedAttributes& attributes);
    // Checks and stores one declaration; false when nothing was stored.
    virtual bool Define(const char* name, const Containers::IConstNamedAttributes& attributes);

    // When name is declared: sets every default the element lacks on attributes and answers the
    // declaration's "base_type"; null otherwise. The text belongs to the declaration.
    const char* ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const;
    [[nodiscard]] const char* GetBaseType(const char* name) const;
    // False when name is not declared.
    bool Undefine(const char* name);
    void Clear();
    [[nodiscard]] int GetCount() const;
    // Copies of other's declarations whose names are not declared here.
    void MergeDefinitionsFrom(const CDefineParser& other);

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Declarations whose name is declared here already are discarded.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    struct CMap;
    void Log(int type, const char* name, const char* text) const;

    Core::IMessageLog* log;
    std::unique_ptr<CMap> map;
};

} // namespace Mirren::AppEngine
