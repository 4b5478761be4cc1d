#pragma once

#include "chat/ChatLine.h"
#include "chat/VuroClient3Doc.h"
#include "controls/InfoTip.h"
#include "net/ChatRecords.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class IChatRouting;
class IWindowDirectory;

// The member category of a user: how the windows classify and colour a user
// (the category is also the palette index of the pseudonym's colour).
int MemberCategory(const ChatUser& user, bool ignored);
// The sex letter of the tips: "F", "H", or "?".
const char* SexLetter(int sex);
// Whether a text names a pseudonym as a whole word, whatever the case
// (Windows-1252 letters, accented ones included). An empty pseudonym never matches.
bool NamesPseudo(const std::string& text, const std::string& pseudo);

// The document of a room window: one chat connection, numbered by the
// connection's number and keyed by the identity it was started with. While
// the connection logs in, its text is a progress console; once connected it
// holds the room, its members, the ignore list, the partners of the open
// private dialogues and the lines shown.
class CVuroSalonDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    // Update hints to the room view.
    enum Hint {
        LineAdded = 1,       // arg: ChatLineList*; show its last line
        MembersReset = 2,    // arg: const std::vector<ChatUser>*
        MemberChanged = 3,   // arg: const ChatUser*
        MemberRemoved = 4,   // arg: const ChatUser*; sent before the record goes
        OwnFlagsChanged = 5, // no arg
        TextCleared = 6,     // no arg
        LinesRecoloured = 7, // arg: const ChatLineRefs*, the lines whose category changed
        AddressUser = 8,     // arg: const std::string* (the pseudonym)
        LinesTrimmed = 9,    // arg: int, the number of characters the oldest lines took
        TimesToggled = 10,   // arg: ChatLineList*; add or remove every stamp (see TimeStamps())
        LastLineReplaced = 11, // arg: const std::string*, the text the last line had (see ReplaceNotice())
    };

    // The members a window keeps: the busiest rooms hold a few hundred
    // people, and a list this long is already more than anyone reads.
    // Beyond it a member list keeps its first members and newcomers are not
    // listed until someone listed leaves; the console says so once a room.
    static constexpr std::size_t kMaxMembers = 5000;

    // routing carries the requests about this window's connection,
    // directory those about every room window of its identity.
    explicit CVuroSalonDoc(IWindowHost* host = nullptr, IChatRouting* routing = nullptr,
                           IWindowDirectory* directory = nullptr);
    ~CVuroSalonDoc() override;

    // --- Events of the connection, from the main frame ---------------------
    void OnStateChanged(int code);
    void OnConnectionError(int code);
    void OnIdentity(const SessionParams& params);
    void OnOwnFlags(int flags);
    void OnRoomEntered(const RoomInfo& room);
    void OnRoomMembers(std::vector<ChatUser> users);
    void OnMemberJoined(const ChatUser& user);
    void OnMemberLeft(const ChatUser& user);
    void OnIgnoreList(std::vector<ChatUser> users);
    void OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text);
    void OnInformation(const std::string& text);
    void OnUnknownLine(const std::string& line);
    void OnIgnoredBy(const ChatUser& user);
    void OnKicked(const ChatUser& kicked, const ChatUser& kicker);

    // --- Requests of the main frame and other windows ----------------------
    void GoToRoom(const RoomInfo& room);
    ChatUser GetOwnUser() const { return m_params.own; }
    bool IsIgnored(const ChatUser& user) const;
    void AddPrivatePartner(const ChatUser& user);
    void RemovePrivatePartner(const std::string& key);
    int CategoryOf(const std::string& key) const;
    bool MemberInfo(const std::string& key, InfoTipText& tip) const;
    bool LineInfoAt(int position, InfoTipText& tip) const;
    void AddressLineAt(int position);
    // Closes the connection if it is not idle; the window stays.
    void Disconnect();

    // --- Requests of the room view -----------------------------------------
    // False when the connection refuses it (not connected); the window then
    // says so, once until a message goes through or the state changes.
    bool SendRoomMessage(int mode, int colour, const std::string& text);
    void ToggleIgnoreMember(const std::string& key);
    void ToggleIgnore(const ChatUser& user);
    void OpenMemberDialogue(const std::string& key);
    void ReportBehaviour();
    void SetRefusePrivate(bool refuse);
    void ResortMembers();

    // A notice: a red line without sender.
    void AddNotice(const std::string& text, bool highlight);
    // Puts text in the place of the last line when that is still the notice
    // previous (a count that changes in place); adds it as a notice otherwise.
    void ReplaceNotice(const std::string& previous, const std::string& text);

    // "#<name> <number>", or "Aucun Salon" before a room is known.
    void UpdateTitle() override;
    // Asks before closing when private dialogues would close with the room,
    // then closes them, the connection and the window.
    void OnCloseDocument() override;

    // --- What the windows read ---------------------------------------------
    const SessionParams& Params() const { return m_params; }
    const std::vector<ChatUser>& Members() const { return m_members; }
    const std::vector<ChatUser>& IgnoreList() const { return m_ignored; }
    const std::vector<ChatUser>& PrivatePartners() const { return m_privatePartners; }
    const ChatLineList& Lines() const { return m_lines; }
    const RoomInfo& Room() const { return m_room; }
    bool RoomChosen() const { return m_roomChosen != 0; }
    int State() const { return m_state; }
    // Whether the lines show time stamps: the room option, followed while
    // the window is open.
    bool TimeStamps() const { return m_timeStamps; }
    // The line under a character position, or nullptr.
    const ChatLine* LineAt(int position) const;

    // The texts of the progress console and of the connection errors.
    static std::string StateText(int code);
    static std::string ErrorText(int code);
    // What a window says when a message cannot leave.
    static std::string NotConnectedText();
    // What the console says when the room has more members than it keeps.
    static std::string TooManyMembersText();

private:
    const ChatUser* FindMember(const std::string& key) const;
    void IndexMembers();
    // Takes the member at index out of the list and the index.
    void EraseMember(std::size_t index);
    // Past the bound: the list is partial; the console says so once a room.
    void MembersCut();
    void AddLine(ChatLine line);
    void FollowOptions();
    void FillTip(const ChatUser& member, InfoTipText& tip) const;

    IChatRouting* m_routing;
    IWindowDirectory* m_directory;
    SessionParams m_params;
    std::vector<ChatUser> m_members;         // in order of arrival
    std::unordered_map<std::string, std::size_t> m_memberIndex; // key -> first member of that key
    bool m_membersCut = false;               // members past the bound are not listed
    bool m_membersCutTold = false;           // the console said so in this room
    std::vector<ChatUser> m_privatePartners; // one per open private dialogue
    std::vector<ChatUser> m_ignored;         // only the keys count
    std::unordered_set<std::string> m_ignoredKeys;
    ChatLineList m_lines;
    RoomInfo m_room;
    int m_roomChosen = 0;
    int m_state = StateIdle;
    bool m_refusalShown = false; // the console told of a refused message already
    bool m_timeStamps = false;
};
