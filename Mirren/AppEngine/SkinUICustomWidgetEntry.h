// The UI builder's record of one custom widget type: the registration (name and factory) and
// the element handlers made for it at the last registration. Parse thread only.
#pragma once

#include "Mirren/AppEngine/CustomWidgetFactoryEntry.h"
#include "Mirren/AppEngine/CustomWidgetParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include <memory>

namespace Mirren::AppEngine
{

struct CSkinUIElementsHandler::CCustomWidgetEntry
{
    CCustomWidgetEntry(CSkinUIElementsHandler* builder, const char* name,
                       ICustomWidgetFactory* factory, bool owned)
        : record(builder, name, factory, owned ? 1 : 0), factory(*factory)
    {
    }

    CCustomWidgetFactoryEntry record;
    // The same factory as the record's, through which widgets are made.
    ICustomWidgetFactory& factory;
    // Bound into the parser's commands; replaced at each registration.
    std::unique_ptr<CCustomWidgetParser> handlers;
};

} // namespace Mirren::AppEngine
