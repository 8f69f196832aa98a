// The test plug-in's editor: a known picture (a background with a square in a second colour),
// whose square takes a third colour once a key press reached the editor.
#include "DistrhoUI.hpp"

START_NAMESPACE_DISTRHO

class CFrameworkTestUI : public UI
{
public:
    CFrameworkTestUI() : UI(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT) {}

protected:
    void parameterChanged(uint32_t, float) override {}

    void onCairoDisplay(const CairoGraphicsContext& context) override
    {
        cairo_t* const cr = context.handle;
        // Background 0x3060C0.
        cairo_set_source_rgb(cr, 0x30 / 255.0, 0x60 / 255.0, 0xC0 / 255.0);
        cairo_paint(cr);
        // The square at (20, 20), 60 x 60: 0xE0A020, or 0x20C040 after a key press.
        if (isKeyPressed)
            cairo_set_source_rgb(cr, 0x20 / 255.0, 0xC0 / 255.0, 0x40 / 255.0);
        else
            cairo_set_source_rgb(cr, 0xE0 / 255.0, 0xA0 / 255.0, 0x20 / 255.0);
        cairo_rectangle(cr, 20, 20, 60, 60);
        cairo_fill(cr);
    }

    bool onKeyboard(const KeyboardEvent& event) override
    {
        if (!event.press)
            return false;
        isKeyPressed = true;
        repaint();
        return true;
    }

private:
    bool isKeyPressed = false;
};

UI* createUI()
{
    return new CFrameworkTestUI();
}

END_NAMESPACE_DISTRHO
