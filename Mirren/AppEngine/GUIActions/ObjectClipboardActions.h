// "CopyObject" and "PasteObject": one model object put on the system clipboard and read back
// from it; the paste action keeps the action's enabled parameter telling whether the clipboard
// holds something it can paste.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataReceiver.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ModelObjectLookup.h"

#include <cstdint>

namespace Mirren::System
{
class ITimerProvider;
}

namespace Mirren::AppEngine::GUIActions
{

// How often the paste action looks at the clipboard.
inline constexpr int kPasteUpdatePeriodMs = 500;

// Attributes: "object_id", "applicative_type", "copy_context". Copying empties the clipboard
// first; failures are silent.
class CCopyObjectAction : public CBaseCustomAction
{
public:
    explicit CCopyObjectAction(const Containers::IConstNamedAttributes& attributes);
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    CObjectDataProvider provider;
    Core::CCharString objectId;
};

// Attributes: "object_id", "applicative_type", "paste_context", and "id" (the action's own id,
// whose ".enabled" parameter follows the clipboard while bound). A failed paste shows an error
// box.
class CPasteObjectAction : public CBaseCustomAction
{
public:
    explicit CPasteObjectAction(const Containers::IConstNamedAttributes& attributes);
    CPasteObjectAction(const CPasteObjectAction&) = delete;
    CPasteObjectAction& operator=(const CPasteObjectAction&) = delete;
    ~CPasteObjectAction() override;

    // The object and "alive" count; the enabled parameter is optional and logs nothing.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    // Sets the enabled parameter from the clipboard when the clipboard changed since last time.
    void Update();

    Core::CCharString enabledParamId;
    CObjectDataReceiver receiver;
    DataModel::ParamObject* enabledParam = nullptr;
    Core::CCharString objectId;
    System::ITimerProvider* timerProvider = nullptr;
    std::int64_t lastSequenceNumber = -1;
    Core::TCommand<CPasteObjectAction> updateCommand{this, &CPasteObjectAction::Update};
};

using CCopyObjectActionFactory = ModelActions::TModelActionFactory<CCopyObjectAction>;
using CPasteObjectActionFactory = ModelActions::TModelActionFactory<CPasteObjectAction>;

} // namespace Mirren::AppEngine::GUIActions
