#pragma once

#include "net/ChatRecords.h"

#include <QString>

#include <string>
#include <vector>

// The rooms that were open when the program was last quit, per identity,
// kept in the settings store until that identity's next connection takes
// them back.
class CRoomsComeBack {
public:
    struct OpenRoom {
        std::string identity;
        RoomInfo room;
    };
    // A damaged store never opens more windows than this per identity.
    static constexpr std::size_t kMaxRooms = 20;

    // Replaces what was kept with the rooms open now.
    static void Remember(const std::vector<OpenRoom>& rooms);
    // The rooms kept for identity, forgotten as they are taken.
    static std::vector<RoomInfo> Take(const std::string& identity);

    // The store's text and back; entries that do not read are left out.
    static QString Encode(const std::vector<OpenRoom>& rooms);
    static std::vector<OpenRoom> Decode(const QString& text);
};
