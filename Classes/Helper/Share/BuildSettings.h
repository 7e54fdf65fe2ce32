#pragma once
// Settings of the build that identify the maker's accounts: placeholders of the documented form here,
// replaced per release through the CMake cache (-DMAROVEL_ANALYTICS_KEY=... and so on).

#ifndef MAROVEL_ANALYTICS_KEY
#define MAROVEL_ANALYTICS_KEY "0123456789abcdef01234567"
#endif
#ifndef MAROVEL_CONTACT_EMAIL
#define MAROVEL_CONTACT_EMAIL "feedback@example.com"
#endif

/// The analytics kit's application key: 24 lower-case hexadecimal characters.
inline constexpr const char* kAnalyticsAppKey = MAROVEL_ANALYTICS_KEY;
/// The channel label the analytics kit is started with.
inline constexpr const char* kAnalyticsChannel = "360_Store";
/// The feedback address the settings screen shows and mails.
inline constexpr const char* kContactEmail = MAROVEL_CONTACT_EMAIL;
