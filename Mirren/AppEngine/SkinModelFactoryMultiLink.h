// The set-up of a multiple link by the model factory: its settings from the element's
// attributes and one deferred binding per source and per target, for the creators of
// PARAM_MULTI_LINK, CURVE_MULTI_LINK and STRING_MULTI_LINK.
#pragma once

#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/DataModel/MultipleCaptureObjectLink.h"

namespace Mirren::AppEngine
{

template<typename TSource, typename TTarget>
bool CSkinModelFactory::SetUpMultipleLink(
    const Containers::IConstNamedAttributes& attributes,
    DataModel::TMultipleCaptureObjectLink<TSource, TTarget>& link)
{
    using Link = DataModel::TMultipleCaptureObjectLink<TSource, TTarget>;
    // Only the exact word: a link without a condition follows its sources from the start.
    link.SetTriggerOnModifyOnly(attributes.IsValue("trigger_condition", "modify"));
    link.SetForwardCapture(!attributes.IsFalse("capture_enabled"));
    Core::CCharString from;
    Core::CCharString to;
    if (!CheckLink(attributes, from, to))
        return false;
    for (const Core::CCharString& id : SplitIdList(from.c_str()))
        AddLinkCommand(
            new TConnectCommand<Link, TSource>(objects, &link, &Link::AddSource, id.c_str(), true));
    for (const Core::CCharString& id : SplitIdList(to.c_str()))
        AddLinkCommand(
            new TConnectCommand<Link, TTarget>(objects, &link, &Link::AddTarget, id.c_str(), true));
    return SetupEnabledState(link, attributes, nullptr);
}

} // namespace Mirren::AppEngine
