#pragma once

#include "chat/VuroClient3Doc.h"
#include "lists/ListBounds.h"
#include "net/ChatRecords.h"

#include <string>
#include <vector>

class IWindowDirectory;
struct OpenRoomEntry;

// The key of a listed room: its name followed by its number ("%s%d").
std::string RoomKey(const RoomInfo& room);
// A room typed by name: the text after the last "#" is the room's number
// (read as a decimal number from its start; none gives 0), the text before
// it the name. Without "#" the whole text is the name and the number is 0.
void SplitRoomName(const std::string& typed, std::string& name, int& number);
// The status line of a received list: "<n> salons permanents" or "publics".
std::string RoomCountText(const std::vector<RoomInfo>& rooms, int requestedKind);

// The document of the room directory (window number 300): the last list of
// rooms the server sent, and the requests to list and join rooms.
class CVuroSalonsDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    enum Hint {
        RoomsReceived = 1, // arg: const std::vector<RoomInfo>*
    };
    static constexpr int kPermanent = 4;
    static constexpr int kPublic = 0;
    static constexpr int kPrivate = 1;
    // The rooms kept of one list; the status line tells of a cut list.
    static constexpr std::size_t kMaxRooms = kMaxListEntries;

    // directory carries the list requests and the joins.
    explicit CVuroSalonsDoc(IWindowHost* host = nullptr, IWindowDirectory* directory = nullptr);

    // Asks for the permanent (4) or public (0) rooms on the first logged-in connection.
    void RequestRoomList(int kind);
    // A new list from the server replaces the old one (its first kMaxRooms rooms).
    void OnRoomList(std::vector<RoomInfo> rooms);
    // Index of the stored room with that key, or -1.
    int FindRoom(const std::string& key) const;
    // Has a room window take the room: target -1 for a new or free connection.
    void JoinRoom(const RoomInfo& room, int target);
    void JoinListedRoom(const std::string& key, int target);
    void GetOpenRooms(std::vector<OpenRoomEntry>& out) const;

    const std::vector<RoomInfo>& Rooms() const { return m_rooms; }
    // The last list had more rooms than are kept.
    bool ListCut() const { return m_listCut; }
    // The kind of the last list asked for (for the word of an empty list).
    int LastRequestedKind() const { return m_lastRequestedKind; }

    // "Salons".
    void UpdateTitle() override;

private:
    IWindowDirectory* m_directory;
    std::vector<RoomInfo> m_rooms;
    bool m_listCut = false;
    int m_lastRequestedKind = kPermanent;
};
