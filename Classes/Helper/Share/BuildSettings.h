#pragma once
// Settings of the build that identify the maker's accounts: placeholders of the documented form here,
// replaced per release through the CMake cache (-DMAROVEL_BANNER_UNIT_ID=... and so on).

#ifndef MAROVEL_BANNER_UNIT_ID
#define MAROVEL_BANNER_UNIT_ID "marovel-banner-unit-000000000000000000"
#endif
#ifndef MAROVEL_FULLSCREEN_UNIT_ID
#define MAROVEL_FULLSCREEN_UNIT_ID "marovel-fullscreen-unit-00000000000000"
#endif
#ifndef MAROVEL_LEADERBOARD_ID
#define MAROVEL_LEADERBOARD_ID "marovel-board-0000"
#endif
#ifndef MAROVEL_PACKAGE_NAME
#define MAROVEL_PACKAGE_NAME "com.varen.marovel"
#endif
#ifndef MAROVEL_STORE_HOST
#define MAROVEL_STORE_HOST "https://store.example.com"
#endif

/// The ad network's unit ids (38 characters each): the banner's and the full-screen ad's.
inline constexpr const char* kBannerUnitId = MAROVEL_BANNER_UNIT_ID;
inline constexpr const char* kFullScreenUnitId = MAROVEL_FULLSCREEN_UNIT_ID;
/// The games service's leaderboard id (18 characters).
inline constexpr const char* kLeaderboardId = MAROVEL_LEADERBOARD_ID;
/// The game's store listing: a web address with the path "/store/apps/details" and the package as "id".
inline constexpr const char* kStoreListingUrl = MAROVEL_STORE_HOST "/store/apps/details?id=" MAROVEL_PACKAGE_NAME;
