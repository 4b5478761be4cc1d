#pragma once

#include "net/ChatRecords.h"

#include <string>
#include <vector>

// A room window as the room directory's target menu lists it.
struct OpenRoomEntry {
    std::string title; // the window's title, Windows-1252
    int number = 0;    // the window number: its connection's number
};

// What a window asks of the main window when it names no connection of its
// own: the main window picks the room windows concerned (those of an
// identity, the first logged-in one, or a new connection) or lists them.
class IWindowDirectory {
public:
    virtual ~IWindowDirectory() = default;

    // Has a room window take the room: target -1 picks the first logged-in
    // room window not yet in a room, or a new connection.
    virtual void JoinRoom(const RoomInfo& room, int target) = 0;
    // A dialogue on the first logged-in connection of the identity (of any
    // identity when empty); nothing without one.
    virtual void OpenPrivateDialogueFor(const ChatUser& user, const std::string& identity) = 0;
    // Sends the own flags on every room window of the identity.
    virtual void SetFlagsForIdentity(int flags, const std::string& identity) = 0;
    // Sets the own state text on the first logged-in connection of the identity.
    virtual void BroadcastFriendsMessage(const std::string& text, const std::string& identity) = 0;
    // Asks the first logged-in connection for the permanent (4) or public (0) rooms.
    virtual void RequestRoomList(int kind) = 0;
    // Searches on the first logged-in connection: kind 0 by pseudonym, 1 by town.
    virtual void Search(int kind, const std::string& text, int ageValue, int sexValue) = 0;
    // Every open room window, in creation order.
    virtual void GetOpenRooms(std::vector<OpenRoomEntry>& out) const = 0;
};
