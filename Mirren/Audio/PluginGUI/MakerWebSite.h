// The maker's web site, which the About text names and the web pages of the menus open.
#pragma once

namespace Mirren::Audio::Plugin
{

// Scheme and host, without a closing separator.
inline constexpr char kMakerWebSite[] = "https://www.example.com";

} // namespace Mirren::Audio::Plugin
