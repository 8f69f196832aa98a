// A plug-in GUI that records what its editor adapters ask of it: opening in a parent (which it
// may refuse), visibility, scale, and a size the test sets and announces as a resize request.
#pragma once

#include "Mirren/Audio/PluginGUI/CustomPluginGUI.h"
#include "Mirren/Core/EventProvider.h"

#include "Platform/Types.h"

#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

class CPluginGUIDouble : public ICustomPluginGUI
{
public:
    // The editor's extensions are not used through the double.
    void RegisterCustomWidgetFactory(const char*, AppEngine::ICustomWidgetFactory*, bool) override {}
    bool RegisterCustomActionFactory(const char*, AppEngine::ICustomActionFactory*, bool) override
    {
        return false;
    }
    void SetConstant(const char*, const char*) override {}
    void SetConnections(IPluginGUIConnections* newConnections) override
    {
        connections = newConnections;
        calls.push_back(newConnections != nullptr ? "SetConnections" : "SetConnections(null)");
    }
    [[nodiscard]] bool Open(Platform::WindowHandle newParent) override
    {
        calls.push_back("Open");
        parent = newParent;
        isOpen = !refusesToOpen;
        return isOpen;
    }
    void Close() override
    {
        calls.push_back("Close");
        isOpen = false;
        parent = Platform::kNoWindow;
    }
    [[nodiscard]] bool SetScaleFactor(double newScale) override
    {
        calls.push_back("SetScaleFactor");
        if (newScale != scale)
        {
            scale = newScale;
            Resize(baseSize);
        }
        return true;
    }
    void SetVisible(bool visible) override
    {
        calls.push_back(visible ? "SetVisible(true)" : "SetVisible(false)");
        isVisible = visible;
    }
    void SetRectangle(const Core::C2DRectangle&) override {}
    [[nodiscard]] Core::C2DRectangle GetWindowRectangle() const override
    {
        if (!isOpen)
            return {};
        return {0, 0, static_cast<int32_t>(baseSize.width * scale),
                static_cast<int32_t>(baseSize.height * scale)};
    }
    [[nodiscard]] Core::CCharString GetInfoText() const override { return {}; }
    [[nodiscard]] Platform::WindowHandle GetNativeHandle() const override
    {
        // Any non-null handle stands for the GUI's own window while it is open.
        return isOpen ? Platform::WindowHandle{0x5000} : Platform::kNoWindow;
    }
    [[nodiscard]] Core::IEventProvider* GetResizeRequestEvent() override { return &resizeRequests; }
    [[nodiscard]] Core::IEventProvider* GetGUIChangedEvent() override { return &changes; }
    [[nodiscard]] GUI::ICreatableWidget* GetSkinWidget() override { return nullptr; }
    [[nodiscard]] Core::IEventProvider* GetOpacityChangedEvent() override { return &changes; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    void DeactivateModel() override {}
    void ReactivateModel() override {}

    // The GUI lays itself out at a new unscaled size and asks its host to follow.
    void Resize(const Core::C2DSize& size)
    {
        baseSize = size;
        resizeRequests.Notify();
    }

    std::vector<std::string> calls;
    IPluginGUIConnections* connections = nullptr;
    Platform::WindowHandle parent = Platform::kNoWindow;
    Core::C2DSize baseSize{320, 200};
    double scale = 1.0;
    bool refusesToOpen = false;
    bool isOpen = false;
    bool isVisible = false;
    Core::CEventProvider resizeRequests;
    Core::CEventProvider changes;
};

} // namespace Mirren::Audio::Plugin::Testing
