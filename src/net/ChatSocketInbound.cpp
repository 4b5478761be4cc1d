/*
 * Turns each line received in the connected state into one listener event. DispatchLine picks the
 * scratch buffers. Dispatch reads the numeric code from the raw bytes, converts the line only when
 * it holds a byte outside the plain set, then walks its tab-separated fields with FieldReader to
 * build each record. List codes read repeating groups of fields until the line ends, while
 * single-record codes read fixed positions, and missing fields read as empty or 0. Lines with a
 * bad or unhandled code go to OnUnknownLine as received, and pings are answered with 667.
 */
#include "net/ChatSocket.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "net/ByteScan.h"
#include "net/ChatSessionManager.h"

namespace {

// The fields of one converted line, read from left to right: the code
// first, then each call of Next gives the next field. A field beyond those
// received reads as empty text (number 0): nothing ever reads past the line.
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : line_(line) {}
    // Whether a field is left to read (it may be empty).
    bool More() const { return next_ != kNone; }
    // Returns the text up to the next tab and moves past that tab; the last field runs to the
    // line's end. Example: a TAB TAB b gives a, an empty field, b, and then empty text with More
    // false.
    std::string_view Next()
    {
        if (next_ == kNone)
            return {};
        const std::size_t from = next_;
        const char* p = line_.data();
        const std::size_t n = line_.size();
        std::size_t at = from;
        // Most fields are short: a word or two finds their end.
        if constexpr (bytescan::kWords) {
            // Tests eight bytes at a time for a tab. On a hit, the offset from First is added to
            // at, and the field ends there.
            for (; at + 8 <= n; at += 8) {
                if (const std::uint64_t tabs = bytescan::Equal(bytescan::Load(p + at), '\t')) {
                    at += bytescan::First(tabs);
                    next_ = at + 1;
                    return line_.substr(from, at - from);
                }
            }
        }
        // The byte loop handles the tail that is shorter than a word, or the whole field when word
        // scanning is off.
        while (at < n && p[at] != '\t')
            ++at;
        // A tab sets the next field to start just after it. Reaching the end leaves no field at
        // all, not even an empty one.
        next_ = at < line_.size() ? at + 1 : kNone;
        return line_.substr(from, at - from);
    }
    std::int32_t NextNumber() { return Number(Next()); }
    void Skip(int count)
    {
        while (count-- > 0)
            Next();
    }
    // How many fields are left.
    std::size_t Left() const
    {
        if (next_ == kNone)
            return 0;
        // Counts the tabs in the unread part. n tabs separate n+1 fields, so a trailing tab counts
        // as an empty last field.
        std::size_t tabs = 0;
        bytescan::ForEach(
            line_.substr(next_), [](std::uint64_t word) { return bytescan::Equal(word, '\t'); },
            [](unsigned char b) { return b == '\t'; },
            [&tabs](std::size_t) {
                ++tabs;
                return true;
            });
        return tabs + 1;
    }
    // Every field left, in order, read in one pass over the line (a list's
    // fields are short: one search per field would cost more); the reader
    // is left at the end.
    void Rest(std::vector<std::string_view>& fields)
    {
        // Cleared first, so the caller's vector can be reused line after line; the views point
        // into line_.
        fields.clear();
        if (next_ == kNone)
            return;
        const std::string_view rest = line_.substr(next_);
        std::size_t from = 0;
        bytescan::ForEach(
            rest, [](std::uint64_t word) { return bytescan::Equal(word, '\t'); },
            [](unsigned char b) { return b == '\t'; },
            [&](std::size_t at) {
                // Each tab closes one field. The text after the last tab is added after the scan,
                // so the count is always the number of tabs plus one.
                fields.push_back(rest.substr(from, at - from));
                from = at + 1;
                return true;
            });
        fields.push_back(rest.substr(from));
        next_ = kNone;
    }
    // Groups of size fields: as many as start on a field.
    std::size_t Groups(std::size_t size) const { return (Left() + size - 1) / size; }

    // ParseNumber, without a call for the usual field: a few digits.
    static std::int32_t Number(std::string_view text)
    {
        // The fast path takes at most nine digits, which cannot overflow int32 (999999999 at
        // most). Anything empty, longer, or not starting with a digit goes to ParseNumber. Digits
        // stop at the first non-digit, so 12 CR reads as 12.
        if (text.empty() || text.size() > 9 || text[0] < '0' || text[0] > '9')
            return CChatSocket::ParseNumber(text);
        std::int32_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    static constexpr std::size_t kNone = std::string_view::npos;
    std::string_view line_;
    std::size_t next_ = 0;
};

// The index of the first byte of a received line that the conversion does
// not copy as it is (a byte of 0x80 or above), or that cannot stay in a line
// (LF, NUL); the size when there is none.
std::size_t PlainPrefix(std::string_view line)
{
    // Starts at the size, which is the answer when nothing matches. The callback records the first
    // hit and returns false to end the scan.
    std::size_t first = line.size();
    bytescan::ForEach(
        line,
        [](std::uint64_t word) {
            // The word test mirrors the byte test below: bytes of 0x80 and above, LF and NUL.
            return (word & bytescan::kHigh) | bytescan::Equal(word, '\n') | bytescan::Equal(word, '\0');
        },
        [](unsigned char b) { return b >= 0x80 || b == '\n' || b == '\0'; },
        [&first](std::size_t i) {
            first = i;
            return false;
        });
    return first;
}

// Room reference "name#number". Without '#': the whole text is the number,
// or, for the user lists of 56/58 (wholeIsName), the whole text is the name.
void ReadRoomReference(std::string_view ref, bool wholeIsName, RoomInfo& room)
{
    // rfind takes the last '#', so a name holding '#' keeps everything before the final one:
    // abc#d#7 gives name abc#d and number 7.
    const std::size_t hash = ref.rfind('#');
    if (hash == std::string_view::npos) {
        if (wholeIsName) {
            room.name.assign(ref);
            room.number = 0;
        } else {
            room.name.clear();
            // Without '#', the text 12 gives an empty name and number 12.
            room.number = FieldReader::Number(ref);
        }
        return;
    }
    room.name.assign(ref.substr(0, hash));
    room.number = FieldReader::Number(ref.substr(hash + 1));
}

// Styled text: two characters of mode, two of colour, then the text.
void ReadStyledText(std::string_view styled, int& mode, int& colour, std::string& text)
{
    // Example: 0104hello gives mode 1, colour 4 and text hello. The text 012 gives mode 1, colour
    // 2 and empty text, and an empty field gives 0, 0 and empty text.
    mode = FieldReader::Number(styled.substr(0, 2));
    colour = styled.size() > 2 ? FieldReader::Number(styled.substr(2, 2)) : 0;
    if (styled.size() > 4)
        text.assign(styled.substr(4));
    else
        text.clear();
}

ChatUser KeyOnly(std::string_view key)
{
    ChatUser u;
    u.key.assign(key);
    return u;
}

ChatUser KeyAndPseudo(std::string_view key, std::string_view pseudo)
{
    ChatUser u;
    u.key.assign(key);
    u.pseudo.assign(pseudo);
    return u;
}

// The code of a line: its first field, decimal digits only (a CR ending
// the line may follow them, as it may end any last field). False for
// anything else, which no code of the protocol can be.
bool ReadCode(std::string_view line, std::int32_t& code)
{
    // Scans the raw line up to the first tab. Examples: 70 TAB x gives 70, and a bare 555 CR gives
    // 555. The text 7a, an empty first field or a leading sign all give false.
    std::size_t end = 0;
    while (end < line.size() && line[end] != '\t')
        ++end;
    std::string_view field = line.substr(0, end);
    // The CR is dropped only when the code is the whole line. A CR before a tab makes the field
    // non-digit.
    if (end == line.size() && !field.empty() && field.back() == '\r')
        field.remove_suffix(1);
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The field is all digits, so no sign reaches Number. A code of ten or more digits goes
    // through ParseNumber and saturates at INT_MAX.
    code = FieldReader::Number(field);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Inbound dispatch

std::int32_t CChatSocket::ParseNumber(std::string_view text)
{
    // Blanks are a space and the bytes TAB through CR. Example: two spaces then -42x gives -42.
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
        // Clamped at INT_MAX + 1 so the long long cannot overflow on long digit runs. Negated,
        // that value is INT_MIN; a positive result is cut to INT_MAX.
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
    // n is the shorter key's length. The text must have an even size and hold at least the n check
    // bytes plus two length bytes, each byte written as two characters.
    const std::size_t n = std::min(senderKey.size(), ownKey.size());
    if (n == 0 || text.size() % 2 != 0 || text.size() < 2 * n + 4)
        return false;
    const std::size_t count = text.size() / 2;
    const auto mask = static_cast<unsigned char>(senderKey[n - 1]);
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const char high = text[2 * i];
        const char low = text[2 * i + 1];
        // Each pair encodes one byte: the high character F to U gives the top four bits and the
        // low character K to Z the bottom four, so GL is 0x11 before the mask. Any other character
        // rejects the whole text.
        if (high < 'F' || high > 'U' || low < 'K' || low > 'Z')
            return false;
        bytes[i] = static_cast<char>(((high - 'F') << 4 | (low - 'K')) ^ mask);
    }
    // The first n bytes must equal the two keys XORed together, byte by byte.
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != static_cast<char>(senderKey[i] ^ ownKey[i]))
            return false;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A little-endian 16-bit length that must cover exactly the rest of the bytes. For example, n
    // 3 and count 12 need length 7.
    const std::size_t length = byteAt(n) | static_cast<std::size_t>(byteAt(n + 1)) << 8;
    if (length != count - n - 2)
        return false;
    if (length < 5)  // too short for its kind and value: reading them would pass the text
        return false;
    // After the length come one kind byte, a little-endian 32-bit value, then length minus 5 data
    // bytes, which end exactly at the last byte.
    payload.kind = byteAt(n + 2);
    const std::uint32_t value = byteAt(n + 3) | static_cast<std::uint32_t>(byteAt(n + 4)) << 8 |
                                static_cast<std::uint32_t>(byteAt(n + 5)) << 16 |
                                static_cast<std::uint32_t>(byteAt(n + 6)) << 24;
    payload.value = static_cast<std::int32_t>(value);
    payload.data = bytes.substr(n + 7, length - 5);
    return true;
}

void CChatSocket::DispatchLine(std::string_view line)
{
    // scratchBusy_ is set while the member scratch is in use. A nested call gets a fresh local
    // scratch, so it cannot overwrite the views and text the outer dispatch still reads.
    if (scratchBusy_) {
        // A handler of the line being dispatched got here (through a nested
        // event loop): the scratch holds that line's fields still.
        InboundScratch own;
        Dispatch(line, own);
        return;
    }
    // Resets the flag on every exit, including an exception thrown by a handler.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(scratchBusy_);
    Dispatch(line, scratch_);
}

void CChatSocket::Dispatch(std::string_view line, InboundScratch& scratch)
{
    // Blank lines, either empty or a lone CR, are dropped silently without an unknown-line event.
    if (line.empty() || line == "\r")
        return;
    const int id = connectionId_;
    std::int32_t code = 0;
    // The code is read from the raw line, so a bad code is reported with the bytes as received.
    if (!ReadCode(line, code)) {
        listener_.OnUnknownLine(std::string(line), id);
        return;
    }
    std::string_view converted = line;  // a plain line is its own conversion
    // Conversion runs only when a byte from PlainPrefix's set appears. Otherwise the fields are
    // views into the received line itself.
    if (PlainPrefix(line) != line.size()) {
        converted = LineFromUtf8(line, scratch.converted);
    }
    FieldReader f(converted);
    f.Next();  // the code
    // One reused buffer holds the text of single-record events; handlers get it by const
    // reference, valid only during the call.
    std::string& text = scratch.text;
    // key, status, pseudo, as a message starts.
    const auto readSender = [&f](ChatUser& u) {
        u.key.assign(f.Next());
        u.status = f.NextNumber();
        u.pseudo.assign(f.Next());
    };

    switch (code) {
    case 0:
        // Stores the own key and pseudo, skipping the two fields between them, before the event.
        // Later private-data checks decode against this key.
        session_.own.key.assign(f.Next());
        f.Skip(2);
        session_.own.pseudo.assign(f.Next());
        listener_.OnIdentity(session_, id);
        break;
    case 14:
        // Closes with the too-many-connections reason; the line raises no event of its own.
        Close(ErrTooManyConnections);
        break;
    case 18:
    case 19: {
        // f.Next() runs first for both codes, so the first field is never part of the list. For
        // 19, a first field other than -1 is also reported as unknown, and the list still follows
        // if the connection stays connected.
        if (f.Next() != "-1" && code == 19) {
            listener_.OnUnknownLine(std::string(line), id);
            if (state_ != StateConnected)
                break;  // the handler closed the connection: the line ends with it
        }
        std::vector<ChatUser> users;
        // Left gives the exact number of remaining fields, and each field becomes one user.
        users.reserve(f.Left());
        while (f.More())
            users.emplace_back().key.assign(f.Next());
        if (code == 18)
            listener_.OnIgnoreList(std::move(users), id);
        else
            listener_.OnPrivateList(std::move(users), id);
        break;
    }
    case 26:
        listener_.OnOwnFlags(f.NextNumber(), id);
        break;
    case 40:
    case 41: {
        RoomInfo room;
        room.kind = f.NextNumber();
        ReadRoomReference(f.Next(), false, room);
        room.note.assign(f.Next());
        room.description.assign(f.Next());
        listener_.OnRoomEntered(room, code == 41, id);
        break;
    }
    case 56:
    case 58: {
        const std::string_view header = f.Next();
        const std::size_t colon = header.rfind(':');
        // The number after the header's last ':', or the whole header, is the criterion. A value
        // of -2 means each user carries its own sex field, 8 fields per user; otherwise users take
        // 7 fields and get the criterion as their sex.
        const int criterion = ParseNumber(colon == std::string_view::npos ? header : header.substr(colon + 1));
        const bool withSex = criterion == -2;
        std::vector<ChatUser> users;
        // Groups rounds up: 15 fields in groups of 7 reserve 3 users. A short last group still
        // makes a user, with its missing fields empty or 0.
        users.reserve(f.Groups(withSex ? 8 : 7));
        while (f.More()) {
            ChatUser& u = users.emplace_back();
            u.key.assign(f.Next());
            u.pseudo.assign(f.Next());
            u.flags = f.NextNumber();
            u.age = f.NextNumber();
            u.sex = withSex ? f.NextNumber() : criterion;
            u.town.assign(f.Next());
            ReadRoomReference(f.Next(), true, u.room);
            u.room.kind = f.NextNumber();
        }
        listener_.OnUserSearchResult(std::move(users), id);
        break;
    }
    case 70: {
        ChatUser from;
        readSender(from);
        int mode = 0, colour = 0;
        ReadStyledText(f.Next(), mode, colour, text);
        listener_.OnRoomMessage(from, mode, colour, text, id);
        break;
    }
    case 72:
    case 73: {
        const bool isCode73 = code == 73;
        ChatUser from;
        readSender(from);
        int mode = 0, colour = 0;
        ReadStyledText(f.Next(), mode, colour, text);
        // Mode 0 with colour 9 is tried as a payload, decoded against the sender's key and the own
        // key from code 0. A decoded payload on code 73 raises nothing, and text that does not
        // decode falls through as an ordinary message.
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
        listener_.OnPeerDisconnected(KeyOnly(f.Next()), id);
        break;
    case 75: {
        // The key is read in its own statement because two Next calls inside one argument list
        // have no fixed evaluation order.
        const std::string_view key = f.Next();
        listener_.OnPrivateRefused(KeyAndPseudo(key, f.Next()), id);
        break;
    }
    case 76: {
        const std::string_view sub = f.Next();
        const std::string_view key = f.Next();
        const std::string_view pseudo = f.Next();
        // Sub-codes 6 and 5 carry one and two users respectively. Any other sub-code is reported
        // as unknown after its first three fields are read.
        if (sub == "6") {
            listener_.OnIgnoredBy(KeyAndPseudo(key, pseudo), id);
        } else if (sub == "5") {
            // Read before the call for the same reason: the kicker's key must come before its
            // pseudo.
            const std::string_view kickerKey = f.Next();
            listener_.OnKicked(KeyAndPseudo(key, pseudo), KeyAndPseudo(kickerKey, f.Next()), id);
        } else {
            listener_.OnUnknownLine(std::string(line), id);
        }
        break;
    }
    case 77: {
        const std::string_view styled = f.Next();
        // The first four characters, mode and colour, are dropped unread.
        if (styled.size() > 4)
            text.assign(styled.substr(4));
        else
            text.clear();
        listener_.OnInformation(text, id);
        break;
    }
    case 79: {
        ChatUser from;
        readSender(from);
        int mode = 0, colour = 0;
        ReadStyledText(f.Next(), mode, colour, text);
        // The reply is the field after the styled text. It is copied because text, the shared
        // buffer, already holds the message.
        listener_.OnAutoReply(from, mode, colour, text, std::string(f.Next()), id);
        break;
    }
    case 82: {
        ChatUser u;
        // The fixed order is key, status, age, sex, town; this line carries no pseudo.
        u.key.assign(f.Next());
        u.status = f.NextNumber();
        u.age = f.NextNumber();
        u.sex = f.NextNumber();
        u.town.assign(f.Next());
        listener_.OnUserInfo(u, id);
        break;
    }
    case 84:
        text.assign(f.Next());
        listener_.OnFriendsMessage(text, id);
        break;
    case 85: {
        const std::string_view sub = f.Next();
        // key, status, pseudo, flags, age, sex, town
        const auto readMember = [&f, &readSender](ChatUser& u) {
            readSender(u);
            u.flags = f.NextNumber();
            u.age = f.NextNumber();
            u.sex = f.NextNumber();
            u.town.assign(f.Next());
        };
        if (sub == "-1") {
            std::vector<std::string_view>& fields = scratch.fields;
            // Reads every member field in one pass into the reused scratch vector. Groups are 7
            // fields, so 16 fields make 3 users, the last with only its key set.
            f.Rest(fields);
            std::vector<ChatUser> users;
            users.reserve((fields.size() + 6) / 7);
            // Guards the last, possibly short group. fields[i] itself is always in range because i
            // < size.
            const auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
            for (std::size_t i = 0; i < fields.size(); i += 7) {
                ChatUser& u = users.emplace_back();
                u.key.assign(fields[i]);
                u.status = FieldReader::Number(field(i + 1));
                u.pseudo.assign(field(i + 2));
                u.flags = FieldReader::Number(field(i + 3));
                u.age = FieldReader::Number(field(i + 4));
                u.sex = FieldReader::Number(field(i + 5));
                u.town.assign(field(i + 6));
            }
            listener_.OnRoomMembers(std::move(users), id);
        } else if (sub == "0") {
            ChatUser u;
            readMember(u);
            listener_.OnMemberJoined(u, id);
        } else if (sub == "1") {
            listener_.OnMemberLeft(KeyOnly(f.Next()), id);
        } else {
            listener_.OnUnknownLine(std::string(line), id);
        }
        break;
    }
    case 90:
    case 91:
    case 94: {
        // Only code 94 marks its rooms as kind 4; codes 90 and 91 give kind 0.
        const int kind = code == 94 ? 4 : 0;
        std::vector<RoomInfo> rooms;
        rooms.reserve(f.Groups(4));
        while (f.More()) {
            RoomInfo& room = rooms.emplace_back();
            ReadRoomReference(f.Next(), false, room);
            room.note.assign(f.Next());
            room.description.assign(f.Next());
            room.userCount = f.NextNumber();
            room.kind = kind;
        }
        listener_.OnRoomList(std::move(rooms), id);
        break;
    }
    case 199:
        listener_.OnConnectedCount(f.NextNumber(), id);
        break;
    case 330:
        // Skips the first field and passes every later field to the directory, which the code 332
        // list consults for addresses.
        f.Skip(1);
        scratch.fields.clear();
        while (f.More())
            scratch.fields.push_back(f.Next());
        directory_.Store(scratch.fields, 0);
        break;
    case 332: {
        // The first field is consumed either way. A value of 1 means a single update with a pseudo
        // only; anything else starts a list of 7-field groups.
        if (f.Next() == "1") {
            ChatUser u;
            u.pseudo.assign(f.Next());
            listener_.OnFriendUpdate(u, id);
            break;
        }
        std::vector<ChatUser> users;
        users.reserve(f.Groups(7));
        while (f.More()) {
            ChatUser& u = users.emplace_back();
            u.key.assign(f.Next());
            u.pseudo.assign(f.Next());
            u.flags = f.NextNumber();
            u.age = f.NextNumber();
            u.sex = f.NextNumber();
            u.town.assign(f.Next());
            u.extra.assign(f.Next());
            // Looked up by pseudo in the directory that code 330 fills, so the result depends on
            // what that line stored.
            u.address = directory_.AddressOf(u.pseudo);
        }
        listener_.OnFriendList(std::move(users), id);
        break;
    }
    case 555: {
        const std::string_view key = f.Next();
        listener_.OnPing(KeyAndPseudo(key, f.Next()), id);
        // Answered after the event. If the handler closed the connection, SendLine sends nothing
        // in state 0 or while closing.
        SendLine("667");
        break;
    }
    case 667:
        // The service's 667 is sent straight back.
        SendLine("667");
        break;
    default:
        // Any well-formed code without a case, such as 71, is reported with the line as received.
        listener_.OnUnknownLine(std::string(line), id);
        break;
    }
}
