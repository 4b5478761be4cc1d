#include "net/ChatSocket.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "net/ChatSessionManager.h"

namespace {

// The fields of one converted line. A field beyond those received reads as
// empty text (number 0): nothing ever reads past the line.
class Fields {
public:
    explicit Fields(std::string_view line)
    {
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                fields_.push_back(line.substr(start));
                break;
            }
            fields_.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
    }
    std::size_t Size() const { return fields_.size(); }
    bool Has(std::size_t i) const { return i < fields_.size(); }
    std::string_view View(std::size_t i) const { return Has(i) ? fields_[i] : std::string_view(); }
    std::string Text(std::size_t i) const { return std::string(View(i)); }
    std::int32_t Number(std::size_t i) const { return CChatSocket::ParseNumber(View(i)); }
    const std::vector<std::string_view>& All() const { return fields_; }

private:
    std::vector<std::string_view> fields_;
};

// Room reference "name#number". Without '#': the whole text is the number,
// or, for the user lists of 56/58 (wholeIsName), the whole text is the name.
void ReadRoomReference(std::string_view ref, bool wholeIsName, RoomInfo& room)
{
    const std::size_t hash = ref.rfind('#');
    if (hash == std::string_view::npos) {
        if (wholeIsName) {
            room.name = std::string(ref);
            room.number = 0;
        } else {
            room.name.clear();
            room.number = CChatSocket::ParseNumber(ref);
        }
        return;
    }
    room.name = std::string(ref.substr(0, hash));
    room.number = CChatSocket::ParseNumber(ref.substr(hash + 1));
}

// Styled text: two characters of mode, two of colour, then the text.
void ReadStyledText(std::string_view styled, int& mode, int& colour, std::string& text)
{
    mode = CChatSocket::ParseNumber(styled.substr(0, 2));
    colour = styled.size() > 2 ? CChatSocket::ParseNumber(styled.substr(2, 2)) : 0;
    text = styled.size() > 4 ? std::string(styled.substr(4)) : std::string();
}

ChatUser KeyOnly(std::string_view key)
{
    ChatUser u;
    u.key = std::string(key);
    return u;
}

ChatUser KeyAndPseudo(std::string_view key, std::string_view pseudo)
{
    ChatUser u;
    u.key = std::string(key);
    u.pseudo = std::string(pseudo);
    return u;
}

// The code of a line: its first field, decimal digits only (a CR ending
// the line may follow them, as it may end any last field). False for
// anything else, which no code of the protocol can be.
bool ReadCode(std::string_view line, std::int32_t& code)
{
    const std::size_t tab = line.find('\t');
    std::string_view field = line.substr(0, tab);
    if (tab == std::string_view::npos && !field.empty() && field.back() == '\r')
        field.remove_suffix(1);
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    code = CChatSocket::ParseNumber(field);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Inbound dispatch

std::int32_t CChatSocket::ParseNumber(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<long long>(value, INT_MAX));
}

bool CChatSocket::DecodePrivatePayload(const std::string& text, const std::string& senderKey,
                                       const std::string& ownKey, PrivatePayload& payload)
{
    const std::size_t n = std::min(senderKey.size(), ownKey.size());
    if (n == 0 || text.size() % 2 != 0 || text.size() < 2 * n + 4)
        return false;
    const std::size_t count = text.size() / 2;
    const auto mask = static_cast<unsigned char>(senderKey[n - 1]);
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const char high = text[2 * i];
        const char low = text[2 * i + 1];
        if (high < 'F' || high > 'U' || low < 'K' || low > 'Z')
            return false;
        bytes[i] = static_cast<char>(((high - 'F') << 4 | (low - 'K')) ^ mask);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != static_cast<char>(senderKey[i] ^ ownKey[i]))
            return false;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t length = byteAt(n) | static_cast<std::size_t>(byteAt(n + 1)) << 8;
    if (length != count - n - 2)
        return false;
    if (length < 5)  // too short for its kind and value: reading them would pass the text
        return false;
    payload.kind = byteAt(n + 2);
    const std::uint32_t value = byteAt(n + 3) | static_cast<std::uint32_t>(byteAt(n + 4)) << 8 |
                                static_cast<std::uint32_t>(byteAt(n + 5)) << 16 |
                                static_cast<std::uint32_t>(byteAt(n + 6)) << 24;
    payload.value = static_cast<std::int32_t>(value);
    payload.data = bytes.substr(n + 7, length - 5);
    return true;
}

void CChatSocket::DispatchLine(const std::string& line)
{
    if (line.empty() || line == "\r")
        return;
    const int id = connectionId_;
    std::int32_t code = 0;
    if (!ReadCode(line, code)) {
        listener_.OnUnknownLine(line, id);
        return;
    }
    std::string converted;
    FromUtf8(line, converted);
    // Bytes that are not UTF-8 can convert to an LF or a NUL (C3 CA, C3 C0),
    // which no received line holds: a text shown as one line would break in
    // two, or end early. They read as '?', like any other character lost.
    std::replace_if(converted.begin(), converted.end(), [](char c) { return c == '\n' || c == '\0'; }, '?');
    const Fields f(converted);
    const auto sender = [&] {
        ChatUser u;
        u.key = f.Text(1);
        u.status = f.Number(2);
        u.pseudo = f.Text(3);
        return u;
    };

    switch (code) {
    case 0:
        session_.own.key = f.Text(1);
        session_.own.pseudo = f.Text(4);
        listener_.OnIdentity(session_, id);
        break;
    case 14:
        Close(ErrTooManyConnections);
        break;
    case 18: {
        std::vector<ChatUser> users;
        for (std::size_t i = 2; f.Has(i); ++i)
            users.push_back(KeyOnly(f.View(i)));
        listener_.OnIgnoreList(std::move(users), id);
        break;
    }
    case 19: {
        if (f.View(1) != "-1") {
            listener_.OnUnknownLine(line, id);
            if (state_ != StateConnected)
                break;  // the handler closed the connection: the line ends with it
        }
        std::vector<ChatUser> users;
        for (std::size_t i = 2; f.Has(i); ++i)
            users.push_back(KeyOnly(f.View(i)));
        listener_.OnPrivateList(std::move(users), id);
        break;
    }
    case 26:
        listener_.OnOwnFlags(f.Number(1), id);
        break;
    case 40:
    case 41: {
        RoomInfo room;
        room.kind = f.Number(1);
        ReadRoomReference(f.View(2), false, room);
        room.note = f.Text(3);
        room.description = f.Text(4);
        listener_.OnRoomEntered(room, code == 41, id);
        break;
    }
    case 56:
    case 58: {
        const std::string_view header = f.View(1);
        const std::size_t colon = header.rfind(':');
        const int criterion = ParseNumber(colon == std::string_view::npos ? header : header.substr(colon + 1));
        const bool withSex = criterion == -2;
        const std::size_t size = withSex ? 8 : 7;
        std::vector<ChatUser> users;
        for (std::size_t i = 2; f.Has(i); i += size) {
            ChatUser u;
            std::size_t k = i;
            u.key = f.Text(k++);
            u.pseudo = f.Text(k++);
            u.flags = f.Number(k++);
            u.age = f.Number(k++);
            u.sex = withSex ? f.Number(k++) : criterion;
            u.town = f.Text(k++);
            ReadRoomReference(f.View(k++), true, u.room);
            u.room.kind = f.Number(k++);
            users.push_back(std::move(u));
        }
        listener_.OnUserSearchResult(std::move(users), id);
        break;
    }
    case 70: {
        int mode = 0, colour = 0;
        std::string text;
        ReadStyledText(f.View(4), mode, colour, text);
        listener_.OnRoomMessage(sender(), mode, colour, text, id);
        break;
    }
    case 72:
    case 73: {
        const bool isCode73 = code == 73;
        const ChatUser from = sender();
        int mode = 0, colour = 0;
        std::string text;
        ReadStyledText(f.View(4), mode, colour, text);
        if (mode == 0 && colour == 9) {
            PrivatePayload payload;
            if (DecodePrivatePayload(text, from.key, session_.own.key, payload)) {
                if (!isCode73)
                    listener_.OnPrivateData(from, payload, id);
                break;
            }
        }
        listener_.OnPrivateMessage(from, isCode73, mode, colour, text, id);
        break;
    }
    case 74:
        listener_.OnPeerDisconnected(KeyOnly(f.View(1)), id);
        break;
    case 75:
        listener_.OnPrivateRefused(KeyAndPseudo(f.View(1), f.View(2)), id);
        break;
    case 76: {
        const std::string_view sub = f.View(1);
        if (sub == "6")
            listener_.OnIgnoredBy(KeyAndPseudo(f.View(2), f.View(3)), id);
        else if (sub == "5")
            listener_.OnKicked(KeyAndPseudo(f.View(2), f.View(3)), KeyAndPseudo(f.View(4), f.View(5)), id);
        else
            listener_.OnUnknownLine(line, id);
        break;
    }
    case 77: {
        const std::string_view styled = f.View(1);
        listener_.OnInformation(styled.size() > 4 ? std::string(styled.substr(4)) : std::string(), id);
        break;
    }
    case 79: {
        int mode = 0, colour = 0;
        std::string text;
        ReadStyledText(f.View(4), mode, colour, text);
        listener_.OnAutoReply(sender(), mode, colour, text, f.Text(5), id);
        break;
    }
    case 82: {
        ChatUser u;
        u.key = f.Text(1);
        u.status = f.Number(2);
        u.age = f.Number(3);
        u.sex = f.Number(4);
        u.town = f.Text(5);
        listener_.OnUserInfo(u, id);
        break;
    }
    case 84:
        listener_.OnFriendsMessage(f.Text(1), id);
        break;
    case 85: {
        const std::string_view sub = f.View(1);
        const auto member = [&f](std::size_t i) {
            ChatUser u;
            u.key = f.Text(i);
            u.status = f.Number(i + 1);
            u.pseudo = f.Text(i + 2);
            u.flags = f.Number(i + 3);
            u.age = f.Number(i + 4);
            u.sex = f.Number(i + 5);
            u.town = f.Text(i + 6);
            return u;
        };
        if (sub == "-1") {
            std::vector<ChatUser> users;
            for (std::size_t i = 2; f.Has(i); i += 7)
                users.push_back(member(i));
            listener_.OnRoomMembers(std::move(users), id);
        } else if (sub == "0") {
            listener_.OnMemberJoined(member(2), id);
        } else if (sub == "1") {
            listener_.OnMemberLeft(KeyOnly(f.View(2)), id);
        } else {
            listener_.OnUnknownLine(line, id);
        }
        break;
    }
    case 90:
    case 91:
    case 94: {
        const int kind = code == 94 ? 4 : 0;
        std::vector<RoomInfo> rooms;
        for (std::size_t i = 1; f.Has(i); i += 4) {
            RoomInfo room;
            ReadRoomReference(f.View(i), false, room);
            room.note = f.Text(i + 1);
            room.description = f.Text(i + 2);
            room.userCount = f.Number(i + 3);
            room.kind = kind;
            rooms.push_back(std::move(room));
        }
        listener_.OnRoomList(std::move(rooms), id);
        break;
    }
    case 199:
        listener_.OnConnectedCount(f.Number(1), id);
        break;
    case 330:
        directory_.Store(f.All(), 2);
        break;
    case 332: {
        if (f.View(1) == "1") {
            ChatUser u;
            u.pseudo = f.Text(2);
            listener_.OnFriendUpdate(u, id);
            break;
        }
        std::vector<ChatUser> users;
        for (std::size_t i = 2; f.Has(i); i += 7) {
            ChatUser u;
            u.key = f.Text(i);
            u.pseudo = f.Text(i + 1);
            u.flags = f.Number(i + 2);
            u.age = f.Number(i + 3);
            u.sex = f.Number(i + 4);
            u.town = f.Text(i + 5);
            u.extra = f.Text(i + 6);
            u.address = directory_.AddressOf(u.pseudo);
            users.push_back(std::move(u));
        }
        listener_.OnFriendList(std::move(users), id);
        break;
    }
    case 555:
        listener_.OnPing(KeyAndPseudo(f.View(1), f.View(2)), id);
        SendLine("667");
        break;
    case 667:
        SendLine("667");
        break;
    default:
        listener_.OnUnknownLine(line, id);
        break;
    }
}
