#pragma once

namespace novarilumex::release
{

// The product's fixed texts, shared by the About page, the support report and the reminder.
inline constexpr const char* productName = "Morvik";
inline constexpr const char* productVersion = "1.0.0";
inline constexpr const char* productTagline = "Shape rhythmic delay and spatial motion.";
inline constexpr const char* makerName = "NOVARILUMEX";
inline constexpr const char* makerMotto = "Free to create. Pay if you love it.";
// The maker's notice and artwork credit on the About page.
inline constexpr const char* makerNotice = "\xc2\xa9 2026 NOVARILUMEX. All rights reserved.";
inline constexpr const char* artworkCredit = "Logos and control artwork by NOVARILUMEX.";
// Every deliverable is a 64-bit Intel build.
inline constexpr const char* productArchitecture = "x86_64";

} // namespace novarilumex::release
