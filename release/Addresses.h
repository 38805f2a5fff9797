#pragma once

// The maker's public addresses, kept in one place. The build may set real ones; until it
// does they lie under the reserved ".example" domain so nothing reaches a stranger.

#ifndef NOVARILUMEX_SITE_ADDRESS
#define NOVARILUMEX_SITE_ADDRESS "https://novarilumex.example"
#endif

#ifndef NOVARILUMEX_SUPPORT_EMAIL
#define NOVARILUMEX_SUPPORT_EMAIL "support@novarilumex.example"
#endif

#ifndef NOVARILUMEX_SITE_NAME
#define NOVARILUMEX_SITE_NAME "novarilumex.example"
#endif

#ifndef NOVARILUMEX_POSTAL_ADDRESS
#define NOVARILUMEX_POSTAL_ADDRESS                                                                 \
    "NOVARILUMEX\nExample Street 1\n00000 Example City\nExample Country"
#endif

namespace novarilumex::release
{

// The web site as the link button names it.
inline constexpr const char* siteName = NOVARILUMEX_SITE_NAME;

// The maker's name and postal address, one line each.
inline constexpr const char* makerPostalAddress = NOVARILUMEX_POSTAL_ADDRESS;

// The maker's web site, without a trailing slash; pages are appended to it.
inline constexpr const char* siteAddress = NOVARILUMEX_SITE_ADDRESS;

// Where feedback mail and bug reports go.
inline constexpr const char* supportEmail = NOVARILUMEX_SUPPORT_EMAIL;

} // namespace novarilumex::release
