// Pictures a skin draws at any size: a frame made of nine pictures, and SVG markup written
// inside the skin, whose markup and current colour the skin may change while it runs.
#include "Mirren/AppEngine/DrawerExposure.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserToXmlString.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/GUIWidgets/ImageGroupBox.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/Graphics/SVGSourceGraphics.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// The nine pictures of a group box, in the box's piece order.
constexpr const char*
    kGroupBoxSuffixes[DataModel::GUIWidgets::CImageGroupBoxGraphics::kPieceCount] = {
        "_top_left", "_top",         "_top_right", "_left",        "_center",
        "_right",    "_bottom_left", "_bottom",    "_bottom_right"};

// The builder's 24-bit text colour (red in the low byte) as an opaque colour.
Core::CColor PictureColorFromRGB(uint32_t rgb)
{
    return Core::CColor(static_cast<uint8_t>(rgb & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                        static_cast<uint8_t>((rgb >> 16) & 0xff));
}

} // namespace

bool CSkinUIElementsHandler::StartImageGroupBox(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const box = new DataModel::GUIWidgets::CGUIImageGroupBox();
    DataModel::GUIWidgets::CImageGroupBoxGraphics& graphics = box->GetBoxGraphics();
    for (int piece = 0; piece < DataModel::GUIWidgets::CImageGroupBoxGraphics::kPieceCount; ++piece)
    {
        const char* const nameParts[] = {"image", kGroupBoxSuffixes[piece]};
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::I2DDrawer* mouseMask = nullptr;
        LoadImageAndMasks(attributes, nameParts, 2, &image, &mouseMask);
        if (image != nullptr)
            graphics.SetPieceImage(piece, image, mouseMask);
        else
            delete mouseMask;
    }
    if (attributes.IsTrue("stretch"))
        graphics.SetFillMode(Graphics::CImageGraphics::kStretch);
    ApplyWidgetSize(*box, attributes);
    return AddLightWidget(box, attributes, false, true, true, true, true);
}

bool CSkinUIElementsHandler::StartSvg(const CAttributes& attributes)
{
    // The attributes wait for the end, which builds the picture from them and the content.
    svgAttributes.CopyFrom(attributes);
    if (parser != nullptr)
        parser->StartRecording(&svgAttributes);
    return true;
}

bool CSkinUIElementsHandler::OnSvgEnd()
{
    const Containers::IConstNamedAttributes* handedBack = nullptr;
    const std::unique_ptr<IParsedTemplate> recorded(
        parser != nullptr ? parser->StopRecording(&handedBack) : nullptr);
    if (recorded == nullptr)
    {
        svgAttributes.Clear();
        return false;
    }

    // The markup as text: the recorded elements written back as XML.
    CSkinParserToXmlString writer(log);
    writer.SetReportUnhandledElements(false);
    {
        const Containers::CNamedAttributes noParameters;
        const std::unique_ptr<IParsedTemplateInstance> instance(
            recorded->CreateInstance(noParameters, &writer));
        if (instance != nullptr)
            (void)instance->Play();
    }
    Containers::CNamedAttributes rootAttributes(svgAttributes);
    rootAttributes.RemoveValue("width");
    rootAttributes.RemoveValue("height");

    PushTextState(svgAttributes, false);
    const double scale = GetPixelScaleFactor();
    auto* const drawer = new Graphics::CSVGSourceGraphics();
    drawer->SetSource(writer.GetOutput().c_str(), &rootAttributes);
    drawer->SetScale(scale);
    drawer->SetColor(
        svgAttributes.GetColorValue("currentcolor", PictureColorFromRGB(GetCurrentTextColor())));
    const int margin = svgAttributes.GetIntValue("margin", 0);
    drawer->SetHorizontalMargin(svgAttributes.GetIntValue("h_margin", margin) * scale);
    drawer->SetVerticalMargin(svgAttributes.GetIntValue("v_margin", margin) * scale);
    drawer->FitSizeToContent();

    auto* const widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, 1);
    widget->SetSize(drawer->GetSize());
    ApplyWidgetSize(*widget, svgAttributes);
    bool result = AddLightWidget(widget, svgAttributes, false, false, true, true, true);
    PopWidget();
    PopCellAndText();

    result = ExposeSVGSourceValues(modelFactory, *drawer, svgAttributes) && result;
    svgAttributes.Clear();
    return result;
}

} // namespace Mirren::AppEngine
