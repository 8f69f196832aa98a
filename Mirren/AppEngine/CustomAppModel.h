// What a host of skins offers the skins' application side: the code actions that ACTION
// elements may name, and skin constants. The model factory implements it, and so does the
// plug-in's skin GUI.
#pragma once

namespace Mirren::AppEngine
{

class ICustomActionFactory;

class ICustomAppModel
{
public:
    // Registers factory under typeName for the skins of this host; with takeOwnership the
    // factory is the registry's from now on, also when it is refused (it is then deleted at
    // once). False for a null or empty name or a name registered before: the first wins.
    virtual bool RegisterCustomActionFactory(const char* typeName, ICustomActionFactory* factory,
                                             bool takeOwnership) = 0;
    // Defines name as a skin constant with a copy of value, replacing an earlier value.
    virtual void SetConstant(const char* name, const char* value) = 0;
    virtual ~ICustomAppModel() {}
};

} // namespace Mirren::AppEngine
