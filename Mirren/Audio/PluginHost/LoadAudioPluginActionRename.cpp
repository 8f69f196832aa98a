// The slot menu's "Rename...": a one-line box that shows the name the slot shows and writes what
// is typed into the slot's custom-name string.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"
#include "Mirren/GUI/Widget.h"

#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr int kRenameBoxWidth = 120;

} // namespace

// The box edits a text of its own that starts as the name the slot shows, so that an empty
// slot's box reads "Empty" and a loaded one's the plug-in's name: each change typed goes into
// the custom name, and the box's gestures on the text are gestures on the custom name. A slot
// without a custom name keeps none when the box leaves the shown name as it was (confirmed
// unchanged, typed back, or taken back with Escape).
class CLoadAudioPluginAction::CRenameBox
{
public:
    CRenameBox(String& customName, const char* shownName)
        : customName(customName), shownName(shownName != nullptr ? shownName : ""),
          hadCustomName(!IsEmptyText(customName.GetValue())), text(this->shownName.c_str())
    {
        text.GetValueChangedEvent().AddListener(textChanged);
        text.GetBeginCaptureEvent().AddListener(gestureBegun);
        text.GetEndCaptureEvent().AddListener(gestureEnded);
        dialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(&text);
    }
    CRenameBox(const CRenameBox&) = delete;
    CRenameBox& operator=(const CRenameBox&) = delete;
    ~CRenameBox()
    {
        // Deleting an open box ends its gesture on the text, and so on the custom name.
        dialog.reset();
        while (openGestures > 0)
            EndGesture();
        text.GetEndCaptureEvent().RemoveListener(gestureEnded);
        text.GetBeginCaptureEvent().RemoveListener(gestureBegun);
        text.GetValueChangedEvent().RemoveListener(textChanged);
    }

    [[nodiscard]] DataModel::GUIWidgets::CGUISysStringFineEditDialog& GetDialog()
    {
        return *dialog;
    }

private:
    static bool IsEmptyText(const char* value) { return value == nullptr || *value == '\0'; }

    void WriteCustomName()
    {
        const char* const typed = text.GetValue();
        const bool isShownName = shownName == (typed != nullptr ? typed : "");
        customName.SetValue(!hadCustomName && isShownName ? "" : typed);
    }
    void BeginGesture()
    {
        ++openGestures;
        customName.BeginCapture();
    }
    void EndGesture()
    {
        if (openGestures == 0)
            return;
        --openGestures;
        customName.EndCapture();
    }

    String& customName;
    const std::string shownName;
    const bool hadCustomName;
    DataModel::Objects::CCaptureString text;
    int openGestures = 0;
    Core::TCommand<CRenameBox> textChanged{this, &CRenameBox::WriteCustomName};
    Core::TCommand<CRenameBox> gestureBegun{this, &CRenameBox::BeginGesture};
    Core::TCommand<CRenameBox> gestureEnded{this, &CRenameBox::EndGesture};
    std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> dialog;
};

void CLoadAudioPluginAction::CRenameBoxDeleter::operator()(CRenameBox* box) const
{
    delete box;
}

void CLoadAudioPluginAction::RenameSlot()
{
    if (customName == nullptr || widget == nullptr)
        return;
    CloseRenameDialog();
    // The box names the slot it renames, as the slot shows itself (an empty slot too, whose
    // custom-name string has no name to title the box with).
    const std::string shown = nameString != nullptr ? nameString->GetValue() : "";
    renameBox.reset(new CRenameBox(*customName, shown.c_str()));
    DataModel::GUIWidgets::CGUISysStringFineEditDialog& dialog = renameBox->GetDialog();
    dialog.SetWidth(kRenameBoxWidth);
    dialog.SetVisible(false);
    if (!dialog.Create(widget->GetNativeHandle()))
    {
        renameBox.reset();
        return;
    }
    dialog.SetTitle(("Rename " + std::string(settings.displayPrefix.c_str()) + shown).c_str());
    dialog.SetPosition({menuPoint.x, menuPoint.y});
    dialog.SetTopMost();
    dialog.SetVisible(true);
    dialog.RunModal(true);
}

void CLoadAudioPluginAction::CloseRenameDialog()
{
    renameBox.reset();
}

} // namespace Mirren::Audio::PluginHost
