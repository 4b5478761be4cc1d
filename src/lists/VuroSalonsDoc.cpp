#include "lists/VuroSalonsDoc.h"

#include "host/WindowDirectory.h"

#include <climits>
#include <cstdint>

std::string RoomKey(const RoomInfo& room)
{
    return room.name + std::to_string(room.number);
}

namespace {

// A decimal number from the start of text: blanks, one sign, digits up to
// the first other character; 0 without digits. Out-of-range values stop at
// the limits of an int.
int ReadNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t(INT_MAX) + 1)
            value = std::int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return int(value);
}

} // namespace

void SplitRoomName(const std::string& typed, std::string& name, int& number)
{
    const std::size_t hash = typed.rfind('#');
    if (hash == std::string::npos) {
        name = typed;
        number = 0;
        return;
    }
    name = typed.substr(0, hash);
    number = ReadNumber(typed.substr(hash + 1));
}

std::string RoomCountText(const std::vector<RoomInfo>& rooms, int requestedKind)
{
    // An empty list has no last room to tell its kind: the kind asked for does.
    const int kind = rooms.empty() ? requestedKind : rooms.back().kind;
    return std::to_string(rooms.size()) + " salons " + (kind != 0 ? "permanents" : "publics");
}

CVuroSalonsDoc::CVuroSalonsDoc(IWindowHost* host, IWindowDirectory* directory)
    : CVuroClient3Doc(host),
      m_directory(directory)
{
}

void CVuroSalonsDoc::RequestRoomList(int kind)
{
    m_lastRequestedKind = kind;
    if (m_directory)
        m_directory->RequestRoomList(kind);
}

void CVuroSalonsDoc::OnRoomList(std::vector<RoomInfo> rooms)
{
    m_listCut = KeepFirstEntries(rooms);
    m_rooms = std::move(rooms);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, RoomsReceived, static_cast<const std::vector<RoomInfo>*>(&m_rooms));
}

int CVuroSalonsDoc::FindRoom(const std::string& key) const
{
    for (std::size_t i = 0; i < m_rooms.size(); ++i)
        if (RoomKey(m_rooms[i]) == key)
            return int(i);
    return -1;
}

void CVuroSalonsDoc::JoinRoom(const RoomInfo& room, int target)
{
    if (m_directory)
        m_directory->JoinRoom(room, target);
}

void CVuroSalonsDoc::JoinListedRoom(const std::string& key, int target)
{
    const int index = FindRoom(key);
    if (index < 0)
        return;
    // A copy: joining may start a connection, and a new list may come in meanwhile.
    const RoomInfo room = m_rooms[std::size_t(index)];
    JoinRoom(room, target);
}

void CVuroSalonsDoc::GetOpenRooms(std::vector<OpenRoomEntry>& out) const
{
    if (m_directory)
        m_directory->GetOpenRooms(out);
}

void CVuroSalonsDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Salons"));
}
