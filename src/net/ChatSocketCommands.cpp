/*
 * Builds and sends the outbound chat commands. Each public command assembles its fields and hands
 * them to SendCommand. SendCommand refuses unless the connection is in StateConnected, joins the
 * cleaned fields with tabs, ends the line with LF and passes it to SendLine. SendLine converts the
 * text to UTF-8 only in that state and writes it with one SendText call.
 */
#include "net/ChatSocket.h"

namespace {

// A field must never split a command: TAB, CR and LF become spaces.
std::string CleanField(std::string_view field)
{
    std::string out(field);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Outbound commands

std::string CChatSocket::TwoDigits(int value)
{
    // Example: 5 gives "05" and 12 gives "12". Negative values such as -1 fall through to plain
    // decimal "-1".
    if (value >= 0 && value <= 9)
        return "0" + std::to_string(value);
    return std::to_string(value);
}

bool CChatSocket::SendLine(const std::string& text)
{
    // An error seen at the end of an exchange is told before the return to
    // state 0, and its handler may send: nothing goes out then, and nothing
    // fails a second time.
    if (state_ == StateIdle || closing_)
        return false;
    // Only in StateConnected is the text converted to UTF-8 first; in the login states it goes out
    // exactly as given.
    if (state_ == StateConnected) {
        std::string utf8;
        ToUtf8(text, utf8);
        SendText(utf8);
    } else {
        SendText(text);
    }
    return true;
}

bool CChatSocket::SendCommand(std::initializer_list<std::string_view> fields)
{
    // Checked before any text is built, so a refused command allocates nothing.
    if (state_ != StateConnected)
        return false;
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            line += '\t';
        line += CleanField(field);
        first = false;
    }
    line += '\n';
    return SendLine(line);
}

bool CChatSocket::SendRoomListRequest(int kind)
{
    // Kind 0 sends code 90 and kind 4 sends 94, the same list codes the inbound dispatch reads.
    return SendCommand({std::to_string(90 + kind)});
}

bool CChatSocket::RequestRoomMembers()
{
    return SendCommand({"85"});
}

bool CChatSocket::SendJoinRoom(const RoomInfo& room)
{
    // A room of kind 4 is sent with kind 0. For example, name abc, number 3, kind 4 becomes 40 TAB
    // abc#3 TAB 0.
    return SendCommand({"40", room.name + "#" + std::to_string(room.number),
                        std::to_string(room.kind == 4 ? 0 : room.kind)});
}

bool CChatSocket::SendRoomMessage(int mode, int colour, const std::string& text)
{
    return SendCommand({"70", TwoDigits(mode) + TwoDigits(colour) + text});
}

bool CChatSocket::SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text)
{
    return SendCommand({"72", key, TwoDigits(mode) + TwoDigits(colour) + text});
}

bool CChatSocket::OpenPrivate(const ChatUser& user)
{
    return SendCommand({"19", "0", user.key});
}

bool CChatSocket::ClosePrivate(const std::string& key)
{
    return SendCommand({"19", "1", key});
}

bool CChatSocket::RequestUserInfo(const ChatUser& user)
{
    return SendCommand({"82", user.key});
}

bool CChatSocket::IgnoreUser(const ChatUser& user)
{
    return SendCommand({"18", "0", user.key});
}

bool CChatSocket::UnignoreUser(const ChatUser& user)
{
    return SendCommand({"18", "1", user.key});
}

bool CChatSocket::SetOwnFlags(int flags)
{
    return SendCommand({"26", std::to_string(flags)});
}

bool CChatSocket::SetFriendsMessage(const std::string& text)
{
    return SendCommand({"84", text});
}

bool CChatSocket::SearchUsers(bool byTown, const std::string& text, int ageCriterion, int sexCriterion)
{
    // Code 58 searches by town and 56 otherwise; the inbound dispatch reads both codes as the same
    // user list.
    return SendCommand({byTown ? "58" : "56", text, std::to_string(ageCriterion), std::to_string(sexCriterion)});
}

bool CChatSocket::RequestConnectedCount()
{
    return SendCommand({"199"});
}

bool CChatSocket::ReportBehaviour()
{
    return SendCommand({"550"});
}
