// A custom widget of the skin language for tests: a swatch that paints its whole area orange
// with a dark blue square inset by 2 units through the window system's device context, binds
// without needing anything, and reports what happens to it.
#pragma once

#include "Mirren/AppEngine/CustomWidget.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Platform/Brush.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiTypes.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Corvex::Testing
{

// What the swatches of one test went through.
struct CSwatchRecord
{
    int made = 0;
    int bindings = 0;
    int unbindings = 0;
    int deletions = 0;
    // The widget "mirrenUI.current_widget" named while a swatch was bound; null without one.
    std::vector<Mirren::GUI::IWidget*> boundHosts;
    // The host's notifier each binding was given (null without one).
    std::vector<Mirren::AppEngine::IAppGuiNotifier*> boundNotifiers;
    std::vector<double> drawScales;
};

// Paints its whole area orange with a dark blue square inset by 2 units, in device pixels.
class CSwatchRenderer final : public Mirren::AppEngine::ICustomNative2DRenderer
{
public:
    explicit CSwatchRenderer(CSwatchRecord& record) : record(record) {}
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetWidth(int value) override { width = value; }
    void SetHeight(int value) override { height = value; }
    void Draw(Platform::DcHandle dc, double xScale, double yScale) override
    {
        record.drawScales.push_back(xScale);
        const auto device = [](int units, double scale)
        { return static_cast<int>(std::lround(units * scale)); };
        Fill(dc, {0, 0, device(width, xScale), device(height, yScale)}, 0xFF, 0x80, 0x00);
        Fill(dc,
             {device(2, xScale), device(2, yScale), device(width - 2, xScale),
              device(height - 2, yScale)},
             0x10, 0x20, 0x80);
    }
    bool IsTranslucent() override { return false; }
    bool HitTest(int, int) override { return true; }

private:
    static void Fill(Platform::DcHandle dc, const Platform::CRect& rect, int red, int green,
                     int blue)
    {
        const Platform::GdiHandle brush =
            Platform::CreateSolidBrush(Platform::MakeRgb(red, green, blue));
        (void)Platform::FillRect(dc, rect, static_cast<std::uintptr_t>(brush));
        (void)Platform::DeleteObject(brush);
    }

    CSwatchRecord& record;
    int width = 0;
    int height = 0;
};

class CSwatchWidget final : public Mirren::AppEngine::ICustomWidget
{
public:
    explicit CSwatchWidget(CSwatchRecord& record) : record(record), renderer(record)
    {
        ++record.made;
    }
    ~CSwatchWidget() override { ++record.deletions; }
    Mirren::Core::IMessageLog* SwapStoredPointer(Mirren::Core::IMessageLog* log) override
    {
        Mirren::Core::IMessageLog* const previous = storedLog;
        storedLog = log;
        return previous;
    }
    bool Bind(Mirren::AppEngine::IAppGuiConnect* connector) override
    {
        ++record.bindings;
        Mirren::Runtime::IDynamicObject* const host =
            connector->GetObject("mirrenUI.current_widget");
        record.boundHosts.push_back(host != nullptr
                                        ? static_cast<Mirren::GUI::IWidget*>(host->GetInterface(
                                              Mirren::Runtime::kWidgetInterfaceId))
                                        : nullptr);
        record.boundNotifiers.push_back(connector->GetNotifier());
        return true;
    }
    void Unbind() override { ++record.unbindings; }
    Mirren::Graphics::IConst2DSize* GetPreferredSize() override { return nullptr; }
    Mirren::AppEngine::ICustomNative2DRenderer* GetNativeRenderer() override { return &renderer; }

private:
    CSwatchRecord& record;
    CSwatchRenderer renderer;
    Mirren::Core::IMessageLog* storedLog = nullptr;
};

class CSwatchFactory final : public Mirren::AppEngine::ICustomWidgetFactory
{
public:
    explicit CSwatchFactory(CSwatchRecord& record) : record(record) {}
    Mirren::AppEngine::ICustomWidget*
    CreateWidget(const Mirren::Containers::IConstNamedAttributes&) override
    {
        return new CSwatchWidget(record);
    }

private:
    CSwatchRecord& record;
};

} // namespace Corvex::Testing
