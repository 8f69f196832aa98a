// The test plug-in's description for the framework: one stereo effect with a Cairo editor.
#pragma once

#define DISTRHO_PLUGIN_BRAND "Corvex Tests"
#define DISTRHO_PLUGIN_NAME "Corvex Framework Test"
#define DISTRHO_PLUGIN_URI "urn:corvex:tests:framework-editor"
#define DISTRHO_PLUGIN_BRAND_ID Crvx
#define DISTRHO_PLUGIN_UNIQUE_ID CfTe

#define DISTRHO_PLUGIN_HAS_UI 1
#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#define DISTRHO_PLUGIN_NUM_INPUTS 2
#define DISTRHO_PLUGIN_NUM_OUTPUTS 2
#define DISTRHO_UI_USE_CAIRO 1
#define DISTRHO_UI_DEFAULT_WIDTH 300
#define DISTRHO_UI_DEFAULT_HEIGHT 200
#define DISTRHO_UI_USER_RESIZABLE 0
