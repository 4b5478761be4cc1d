/*
 * Holds two compile-time lists of host names, each ordered by the number it carries, for other
 * code to offer or pick from. Being inline constexpr, each array is a single object shared by
 * every file that includes this header.
 */
#pragma once

#include <array>

// The host names of the service's web servers (used for the login pages) and
// of its chat servers, as the connection settings dialog offers them. The
// first two and the last two of each list are never picked at random.
namespace servernames {

// Forty web server names: index i holds the name numbered i + 1, so index 0 is the first and index
// 39 the last. The size in the type must match the initialisers, since any missing entries would
// be null pointers.
inline constexpr std::array<const char*, 40> kWebServers = {
    "www1.razovevo.fr", "www2.razovevo.fr", "www3.razovevo.fr", "www4.razovevo.fr",
    "www5.razovevo.fr", "www6.razovevo.fr", "www7.razovevo.fr", "www8.razovevo.fr",
    "www9.razovevo.fr", "www10.razovevo.fr", "www11.razovevo.fr", "www12.razovevo.fr",
    "www13.razovevo.fr", "www14.razovevo.fr", "www15.razovevo.fr", "www16.razovevo.fr",
    "www17.razovevo.fr", "www18.razovevo.fr", "www19.razovevo.fr", "www20.razovevo.fr",
    "www21.razovevo.fr", "www22.razovevo.fr", "www23.razovevo.fr", "www24.razovevo.fr",
    "www25.razovevo.fr", "www26.razovevo.fr", "www27.razovevo.fr", "www28.razovevo.fr",
    "www29.razovevo.fr", "www30.razovevo.fr", "www31.razovevo.fr", "www32.razovevo.fr",
    "www33.razovevo.fr", "www34.razovevo.fr", "www35.razovevo.fr", "www36.razovevo.fr",
    "www37.razovevo.fr", "www38.razovevo.fr", "www39.razovevo.fr", "www40.razovevo.fr",
};

// Fifty-three chat server names in the same scheme, index i for number i + 1. The two lists differ
// in length, so an index such as 45 is valid only for this one.
inline constexpr std::array<const char*, 53> kChatServers = {
    "chat1.razovevo.fr", "chat2.razovevo.fr", "chat3.razovevo.fr", "chat4.razovevo.fr",
    "chat5.razovevo.fr", "chat6.razovevo.fr", "chat7.razovevo.fr", "chat8.razovevo.fr",
    "chat9.razovevo.fr", "chat10.razovevo.fr", "chat11.razovevo.fr", "chat12.razovevo.fr",
    "chat13.razovevo.fr", "chat14.razovevo.fr", "chat15.razovevo.fr", "chat16.razovevo.fr",
    "chat17.razovevo.fr", "chat18.razovevo.fr", "chat19.razovevo.fr", "chat20.razovevo.fr",
    "chat21.razovevo.fr", "chat22.razovevo.fr", "chat23.razovevo.fr", "chat24.razovevo.fr",
    "chat25.razovevo.fr", "chat26.razovevo.fr", "chat27.razovevo.fr", "chat28.razovevo.fr",
    "chat29.razovevo.fr", "chat30.razovevo.fr", "chat31.razovevo.fr", "chat32.razovevo.fr",
    "chat33.razovevo.fr", "chat34.razovevo.fr", "chat35.razovevo.fr", "chat36.razovevo.fr",
    "chat37.razovevo.fr", "chat38.razovevo.fr", "chat39.razovevo.fr", "chat40.razovevo.fr",
    "chat41.razovevo.fr", "chat42.razovevo.fr", "chat43.razovevo.fr", "chat44.razovevo.fr",
    "chat45.razovevo.fr", "chat46.razovevo.fr", "chat47.razovevo.fr", "chat48.razovevo.fr",
    "chat49.razovevo.fr", "chat50.razovevo.fr", "chat51.razovevo.fr", "chat52.razovevo.fr",
    "chat53.razovevo.fr",
};

} // namespace servernames
