#pragma once
// Settings of the build that identify the maker's accounts: placeholders of the documented form here,
// replaced per release through the CMake cache (-DMAROVEL_ANALYTICS_KEY=... and so on).

#ifndef MAROVEL_ANALYTICS_KEY
#define MAROVEL_ANALYTICS_KEY "0123456789abcdef01234567"
#endif
#ifndef MAROVEL_CONTACT_EMAIL
#define MAROVEL_CONTACT_EMAIL "feedback@example.com"
#endif
#ifndef MAROVEL_BANNER_UNIT_ID
#define MAROVEL_BANNER_UNIT_ID "marovel-banner-unit-000000000000000000"
#endif
#ifndef MAROVEL_FULLSCREEN_UNIT_ID
#define MAROVEL_FULLSCREEN_UNIT_ID "marovel-fullscreen-unit-00000000000000"
#endif
#ifndef MAROVEL_LEADERBOARD_ID
#define MAROVEL_LEADERBOARD_ID "marovel-board-0000"
#endif
#ifndef MAROVEL_SERVICE_URL
#define MAROVEL_SERVICE_URL ""
#endif
#ifndef MAROVEL_VADS_UNIT_ID
#define MAROVEL_VADS_UNIT_ID "marovel-vads"
#endif
#ifndef MAROVEL_STORE_LISTING_URL
#define MAROVEL_STORE_LISTING_URL "https://store.example.com/store/apps/details?id=com.varen.marovel"
#endif

/// The analytics kit's application key: 24 lower-case hexadecimal characters.
inline constexpr const char* kAnalyticsAppKey = MAROVEL_ANALYTICS_KEY;
/// The channel label the analytics kit is started with.
inline constexpr const char* kAnalyticsChannel = "360_Store";
/// The feedback address the settings screen shows and mails.
inline constexpr const char* kContactEmail = MAROVEL_CONTACT_EMAIL;
/// The ad network's unit ids (38 characters each): the banner's and the full-screen ad's.
inline constexpr const char* kBannerUnitId = MAROVEL_BANNER_UNIT_ID;
inline constexpr const char* kFullScreenUnitId = MAROVEL_FULLSCREEN_UNIT_ID;
/// The games service's leaderboard id (18 characters).
inline constexpr const char* kLeaderboardId = MAROVEL_LEADERBOARD_ID;
/// The game's store listing: an https address whose path is "/store/apps/details" and whose query "id"
/// names the game's package.
inline constexpr const char* kStoreListingUrl = MAROVEL_STORE_LISTING_URL;
/// The game's service: every JSON request is posted here. It ends in "/?"; https for a release. Empty (the
/// desktop default) refuses every request at once, so no run reaches outside the machine by accident; the
/// runner's --service-url names a server instead.
inline constexpr const char* kServiceUrl = MAROVEL_SERVICE_URL;
/// The in-house interstitial's unit id (a short text) and its channel label.
inline constexpr const char* kVAdsUnitId = MAROVEL_VADS_UNIT_ID;
inline constexpr const char* kVAdsChannel = "360";
