/*
 * Keeps the state of one room window's chat connection and turns the connection's events into chat
 * lines, member-list changes and update hints for the views. Events from the main frame arrive
 * through the On… handlers, which update the members, the ignore list, the partners and the lines,
 * and then call UpdateAllViews with a Hint so the views redraw only what changed. Every shown line
 * goes through AddLine, and a notice is a line with an empty sender pseudonym. Requests from the
 * views and from other windows go out through m_routing (this window's connection) or m_directory
 * (every window of the same identity), mostly keyed by GetWindowNumber(). The member list is
 * capped at kMaxMembers and indexed by key in m_memberIndex, which must be rebuilt or patched
 * after every change to m_members.
 */
#include "chat/VuroSalonDoc.h"

#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "host/ChatRouting.h"
#include "host/WindowDirectory.h"
#include "host/WindowHost.h"
#include "res/ChatPalette.h"
#include "res/UserColours.h"

#include <algorithm>
#include <utility>

namespace {

// The windows' French texts become Windows-1252 here, once.
std::string Text(const char* utf8)
{
    // Converts the UTF-8 literal to a QString and then to Windows-1252 bytes, the encoding all
    // lines, pseudonyms and notices of this document use.
    return framework::ToCp1252(QString::fromUtf8(utf8));
}

// The makers' forum, named in the error line of unknown states.
constexpr const char* kForumAddress = "http://forum.vuroclient3.fr";

// The bit of own.flags that SetRefusePrivate sets or clears.
constexpr int kRefusePrivateBit = 2;
// A member whose flags have this bit gets category 4, unless ignored.
constexpr int kFlagBit64Category = 64;
// The longest line of partner pseudonyms in the closing question before a line break is added.
constexpr std::size_t kQuestionLineWidth = 60;

} // namespace

// Precedence: being ignored (category 5) beats the flag bit (category 4), and only when neither
// applies does StatusOrSexColour decide.
int MemberCategory(const ChatUser& user, bool ignored)
{
    if (ignored)
        return 5;
    if (user.flags & kFlagBit64Category)
        return 4;
    return StatusOrSexColour(user);
}

// 0 gives "F", 1 gives "H", and any other value gives "?".
const char* SexLetter(int sex)
{
    switch (sex) {
    case 0:
        return "F";
    case 1:
        return "H";
    default:
        return "?";
    }
}

namespace {

// What the search for the user's pseudonym needs of each Windows-1252 byte:
// its lower-case form, and whether it is part of a word (letters, digits, "_").
struct ByteClasses {
    // The case-folded form of each byte; bytes that have no fold map to themselves.
    unsigned char fold[256];
    // True for bytes that count as part of a word, so a match touching one is not a whole-word
    // match.
    bool word[256];

    // constexpr, so the tables are filled when the program is compiled, and lookups never pay for
    // setup.
    constexpr ByteClasses() : fold(), word()
    {
        // Some groups of upper bytes fold to a byte at a fixed offset, others map to themselves;
        // the word flags below are set separately and do not depend on the folding.
        for (int c = 0; c < 256; ++c) {
            fold[c] = static_cast<unsigned char>(c);
            if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
                fold[c] = static_cast<unsigned char>(c + 0x20);
            else if (c == 0x8A || c == 0x8C || c == 0x8E)
                fold[c] = static_cast<unsigned char>(c + 0x10);
            else if (c == 0x9F)
                fold[c] = 0xFF;
            // Below 0x80 only ASCII letters, digits and "_" are word bytes.
            if (c < 0x80)
                word[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            else
                word[c] = c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F
                          || c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
        }
    }
};

// The single shared instance that FoldByte and IsWordByte read.
constexpr ByteClasses kBytes;

// The cast to unsigned char keeps bytes at 0x80 and above from becoming negative indexes.
unsigned char FoldByte(char c) { return kBytes.fold[static_cast<unsigned char>(c)]; }
bool IsWordByte(char c) { return kBytes.word[static_cast<unsigned char>(c)]; }

} // namespace

// Compares one byte at a time with case folding, then requires non-word bytes (or the text's ends)
// on both sides. Example: "salut bob!" with "Bob" matches at 6 because of the space before and the
// "!" after; "bobby" fails because a word byte follows.
bool NamesPseudo(const std::string& text, const std::string& pseudo)
{
    const std::size_t length = pseudo.size();
    // A pseudonym longer than the text cannot fit, and this also keeps at + length from being
    // needed when nothing can match.
    if (length == 0 || length > text.size())
        return false;
    const unsigned char first = FoldByte(pseudo[0]);
    // Each start position is tried in turn; a case-folded match inside a longer word does not end
    // the search, so a later whole-word occurrence still counts.
    for (std::size_t at = 0; at + length <= text.size(); ++at) {
        if (FoldByte(text[at]) != first)
            continue;
        std::size_t i = 1;
        while (i < length && FoldByte(text[at + i]) == FoldByte(pseudo[i]))
            ++i;
        if (i < length)
            continue;
        // at > 0 and at + length < size keep the neighbour reads inside the text; the start and
        // end of the text count as word boundaries.
        const bool wordBefore = at > 0 && IsWordByte(text[at - 1]);
        const bool wordAfter = at + length < text.size() && IsWordByte(text[at + length]);
        if (!wordBefore && !wordAfter)
            return true;
    }
    return false;
}

// The time-stamp setting is read once here and then kept in step by FollowOptions.
CVuroSalonDoc::CVuroSalonDoc(IWindowHost* host, IChatRouting* routing, IWindowDirectory* directory)
    : CVuroClient3Doc(host),
      m_routing(routing),
      m_directory(directory),
      m_timeStamps(framework::ChatOptions::Instance().RoomTimeStamps())
{
    // Any change of the options calls FollowOptions, which ignores changes that leave the room
    // stamps alone.
    connect(&framework::ChatOptions::Instance(), &framework::ChatOptions::changed, this,
            &CVuroSalonDoc::FollowOptions);
}

// Sends TimesToggled only when the room stamp option actually flips, so views do not add or strip
// stamps twice.
void CVuroSalonDoc::FollowOptions()
{
    const bool stamps = framework::ChatOptions::Instance().RoomTimeStamps();
    if (stamps == m_timeStamps)
        return;
    m_timeStamps = stamps;
    UpdateAllViews(nullptr, TimesToggled, &m_lines);
}

CVuroSalonDoc::~CVuroSalonDoc() = default;

// Codes 0 to 15 are the login steps; 8 and 11 share one text; any other code, negative ones
// included, gives the error line that points to the forum.
std::string CVuroSalonDoc::StateText(int code)
{
    switch (code) {
    case 0:
        return Text("La connexion avec le serveur a été interrompue.");
    case 1:
        return Text("Demande du cookie...");
    case 2:
        return Text("Connexion réussie : attente de la réponse...");
    case 3:
        return Text("Cookie reçu avec succes.");
    case 4:
        return Text("Demande de la page html de chat...");
    case 5:
        return Text("Connexion au serveur html réussie : attente de la réponse...");
    case 6:
        return Text("Page reçu avec succes.");
    case 7:
        return Text("Connexion intermédiaire d'autorisation...");
    case 8:
    case 11:
        return Text("Connexion au serveur réussie : attente de la réponse...");
    case 9:
        return Text("Connexion intermédiare réussie.");
    case 10:
        return Text("Demande du TempID...");
    case 12:
        return Text("TempID reçu avec succes.");
    case 13:
        return Text("Connexion au chat...");
    case 14:
        return Text("Connexion au serveur de chat réussie : attente de la réponse...");
    case 15:
        return Text("Vous êtes connecté(e) sur le chat de vuromail.");
    default:
        return Text("Erreur : contactez-nous sur le forum de ") + kForumAddress;
    }
}

std::string CVuroSalonDoc::NotConnectedText()
{
    return Text("Vous n'êtes pas connecté(e) au chat.");
}

// The count in the text is built from kMaxMembers, so changing the limit changes the notice too.
std::string CVuroSalonDoc::TooManyMembersText()
{
    return Text("Ce salon compte plus de ") + std::to_string(kMaxMembers) +
           Text(" membres : les suivants ne sont pas affichés.");
}

// Returns an empty string for codes it does not know, which OnConnectionError takes as the sign to
// try the timeout texts.
std::string CVuroSalonDoc::ErrorText(int code)
{
    switch (code) {
    case ErrConnectFailed:
        return Text("Connexion impossible.");
    case ErrReceiveFailed:
        return Text("Aucune réponse du serveur.");
    case ErrSendFailed:
        return Text("Envoi d'information vers le serveur impossible.");
    case ErrUnexpectedClose:
        return Text("Type d'erreur inconnue. Veuillez nous contacter en spécifiant les actions effectuées.");
    case ErrLoginRefused:
        return Text("Login ou mot de passe incorrects : vérifiez les options de connexion. Si vous avez changé "
                    "de disque dur ou d'ordinateur, vous devez réentrer votre mot de passe.");
    case ErrNicknameRefused:
        return Text("Alias incorrect : vérifiez les options de connexion.");
    case ErrProxyRefused:
        return Text("Proxy non autorisé. Vous devez peut-être vérifier les options de connexion.");
    case ErrTooManyConnections:
        return Text("Razovevo limite le nombre de connexions par pseudo à 3.Veuillez sélectionner un autre "
                    "peudo dans les paramètres de connection.");
    default:
        return {};
    }
}

// --- Lines -------------------------------------------------------------------

void CVuroSalonDoc::AddNotice(const std::string& text, bool highlight)
{
    // The sender fields stay empty, and that is how ReplaceNotice, LineAt users and OnRoomMembers
    // tell a notice from a member's message.
    ChatLine line;
    line.text = text;
    line.colour = 2;
    line.mode = 1;
    line.highlight = highlight ? 1 : 0;
    line.time = std::chrono::system_clock::now();
    AddLine(std::move(line));
}

void CVuroSalonDoc::ReplaceNotice(const std::string& previous, const std::string& text)
{
    // Replaces in place only when the last line is a notice whose text is still exactly previous;
    // otherwise, or when there are no lines, the new text becomes a highlighted notice.
    if (m_lines.empty() || !m_lines.back().senderPseudo.empty() || m_lines.back().text != previous) {
        AddNotice(text, true);
        return;
    }
    // Shown in place: the log keeps the line as it was first said.
    const std::string was = std::exchange(m_lines.back().text, text);
    // The views get the old text so they can find it and swap it for the new one.
    UpdateAllViews(nullptr, LastLineReplaced, &was);
}

void CVuroSalonDoc::AddLine(ChatLine line)
{
    // The tabs are redrawn only when MarkNewText reports true and a host exists.
    if (MarkNewText() && Host())
        Host()->RedrawTabs();
    m_lines.push_back(std::move(line));
    // Views are told of the new line before old lines are trimmed, so they show it first and then
    // cut the oldest text.
    UpdateAllViews(nullptr, LineAdded, &m_lines);
    emit lineAdded(m_lines.back());
    // TrimOldestLines returns the number of characters the removed lines took; zero means nothing
    // was cut and no hint is sent.
    if (const int cut = TrimOldestLines(m_lines))
        UpdateAllViews(nullptr, LinesTrimmed, cut);
}

// Binary search; it relies on each line's start being no smaller than the previous line's.
const ChatLine* CVuroSalonDoc::LineAt(int position) const
{
    // The last line that starts at or before the position; starts grow
    // along the list.
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                                        [](int pos, const ChatLine& line) { return pos < line.start; });
    // Example: starts 0, 12, 30 and position 15; upper_bound stops at 30, so the line starting at
    // 12 is returned; a position before the first start gives nullptr.
    return after == m_lines.begin() ? nullptr : &*(after - 1);
}

// --- Events ------------------------------------------------------------------

void CVuroSalonDoc::OnStateChanged(int code)
{
    m_state = code;
    // A new state clears the once-only "not connected" notice, so the next refused message is
    // reported again.
    m_refusalShown = false;
    std::string text = StateText(code);
    // Idle, connected and any code outside the known range are highlighted; the other login steps
    // are plain progress lines.
    bool highlight = code == StateIdle || code == StateConnected || code < 0 || code > StateConnected;
    if (code == StateIdle) {
        // The room, its choice, the partners and the lines stay, so that the
        // next connection of this window goes back to the same room.
        m_members.clear();
        m_memberIndex.clear();
        m_membersCut = false;
        m_membersCutTold = false;
        m_ignored.clear();
        m_ignoredKeys.clear();
        // The cast makes the hint argument match the type that MembersReset documents.
        UpdateAllViews(nullptr, MembersReset, static_cast<const std::vector<ChatUser>*>(&m_members));
        // Own flags belong to the connection that ended and are cleared with it; views are told so
        // their controls match.
        m_params.own.flags = 0;
        UpdateAllViews(nullptr, OwnFlagsChanged);
        SetModifiedFlag(true);
    } else if (code == StateConnected) {
        SetModifiedFlag(true);
        // The loop walks a copy, so the partner list may change during the routing calls without
        // disturbing the iteration.
        const std::vector<ChatUser> partners = m_privatePartners;
        if (m_routing)
            for (const ChatUser& partner : partners)
                m_routing->ReopenPrivateDialogue(partner, GetWindowNumber());
        // A room chosen earlier (by GoToRoom or an earlier session) is joined again at once;
        // otherwise the notice invites the user to choose one.
        if (m_roomChosen) {
            if (m_routing)
                m_routing->SendJoinRoom(m_room, GetWindowNumber());
        } else {
            text += Text("\nVous pouvez maintenant choisir un salon.");
        }
        if (m_routing)
            m_routing->OnFriendsMessage(m_params.friendsMessage, GetWindowNumber());
    }
    AddNotice(text, highlight);
}

namespace {

// A login step that got no answer in time: the notice names who kept silent.
std::string NoAnswerText(int code, const SessionParams& params)
{
    // Shared ending of the three timeout notices, which differ only in the server named before it.
    const std::string advice = Text(" ne répond pas : réessayez plus tard ou vérifiez les options de connexion.");
    switch (code) {
    case ErrWebServerTimeout:
        return Text("Le serveur ") + params.htmlServer + advice;
    case ErrChatServerTimeout:
        return Text("Le serveur de chat ") + params.chatServer + advice;
    case ErrProxyTimeout:
        // The proxy is named as host:port.
        return Text("Le proxy ") + params.proxy.host + ":" + std::to_string(params.proxy.port) + advice;
    default:
        return {};
    }
}

} // namespace

// Known errors use their own text; unknown codes fall back to the timeout texts, and codes known
// to neither add no notice.
void CVuroSalonDoc::OnConnectionError(int code)
{
    std::string text = ErrorText(code);
    if (text.empty())
        text = NoAnswerText(code, m_params);
    if (!text.empty())
        AddNotice(text, true);
}

void CVuroSalonDoc::OnIdentity(const SessionParams& params)
{
    // Replaces all session parameters, own user and servers included, used by later messages and
    // notices.
    m_params = params;
}

void CVuroSalonDoc::OnOwnFlags(int flags)
{
    m_params.own.flags = flags;
    UpdateAllViews(nullptr, OwnFlagsChanged);
}

void CVuroSalonDoc::OnRoomEntered(const RoomInfo& room)
{
    m_room = room;
    UpdateTitle();
    // The hint goes out while the old lines still exist; the line list is then emptied so the new
    // room starts blank.
    UpdateAllViews(nullptr, TextCleared);
    m_lines.clear();
    // Reset so that a new room can report its own member overflow once.
    m_membersCutTold = false;
    if (m_routing)
        m_routing->RequestRoomMembers(GetWindowNumber());
    SetModifiedFlag(true);
}

void CVuroSalonDoc::OnRoomMembers(std::vector<ChatUser> users)
{
    // Example: 5003 users leave the first 5000 and set the cut flag; exactly 5000 is not cut.
    const bool cut = users.size() > kMaxMembers;
    if (cut) {
        users.erase(users.begin() + std::ptrdiff_t(kMaxMembers), users.end());
        // Not the room of the whole flood for the rest of the room's life.
        users.shrink_to_fit();
    }
    m_members = std::move(users);
    // The index must follow m_members straight away, since CategoryOf below and any view handling
    // the hint read it.
    IndexMembers();
    m_membersCut = cut;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, MembersReset, static_cast<const std::vector<ChatUser>*>(&m_members));
    // Only the lines whose category changes are redrawn.
    ChatLineRefs changed;
    // Lines from senders who joined, left or changed flags get their new category; notices have no
    // sender and are skipped.
    for (ChatLine& line : m_lines) {
        if (line.senderPseudo.empty())
            continue;
        const int category = CategoryOf(line.senderKey);
        if (category != line.category) {
            line.category = category;
            changed.push_back(&line);
        }
    }
    UpdateAllViews(nullptr, LinesRecoloured, static_cast<const ChatLineRefs*>(&changed));
    // Called after the views have the new list, so the notice comes after the list redraw and at
    // most once per room.
    if (cut)
        MembersCut();
}

void CVuroSalonDoc::MembersCut()
{
    m_membersCut = true;
    if (m_membersCutTold)
        return;
    m_membersCutTold = true;
    AddNotice(TooManyMembersText(), true);
}

// With duplicate keys emplace keeps the first index, which is what m_memberIndex promises.
void CVuroSalonDoc::IndexMembers()
{
    m_memberIndex.clear();
    m_memberIndex.reserve(m_members.size());
    for (std::size_t i = 0; i < m_members.size(); ++i)
        m_memberIndex.emplace(m_members[i].key, i);
}

// Example: keys a,b,a,c; erasing index 0 gives b,a,c; the loop sets b to 0, re-adds a at 1 (its
// entry was removed), and sets c to 2.
void CVuroSalonDoc::EraseMember(std::size_t index)
{
    const std::string key = m_members[index].key;
    m_members.erase(m_members.begin() + std::ptrdiff_t(index));
    m_memberIndex.erase(key);
    // The members after it moved up by one; the first of each key wins.
    for (std::size_t i = index; i < m_members.size(); ++i) {
        // try_emplace adds keys left without an entry, and an existing entry pointing past i is
        // moved down to the earlier copy.
        const auto [it, added] = m_memberIndex.try_emplace(m_members[i].key, i);
        if (!added && it->second > i)
            it->second = i;
    }
}

void CVuroSalonDoc::OnMemberJoined(const ChatUser& user)
{
    const auto it = m_memberIndex.find(user.key);
    // A known key replaces its record in place, so a member who sends a join again is not listed
    // twice.
    if (it != m_memberIndex.end()) {
        m_members[it->second] = user;
    } else if (m_members.size() >= kMaxMembers) {
        MembersCut();
        return;
    } else {
        m_memberIndex.emplace(user.key, m_members.size());
        m_members.push_back(user);
    }
    UpdateAllViews(nullptr, MemberChanged, &user);
}

void CVuroSalonDoc::OnMemberLeft(const ChatUser& user)
{
    const auto it = m_memberIndex.find(user.key);
    if (it == m_memberIndex.end()) {
        // The list is out of step with the room: ask for it again; unless
        // it is partial, when departures of people not listed are expected.
        if (m_routing && !m_membersCut)
            m_routing->RequestRoomMembers(GetWindowNumber());
        return;
    }
    // The record is still in the list when views get it, as the MemberRemoved hint promises.
    UpdateAllViews(nullptr, MemberRemoved, static_cast<const ChatUser*>(&m_members[it->second]));
    // Look again: a view may have changed the list while it handled the hint.
    const auto gone = m_memberIndex.find(user.key);
    if (gone != m_memberIndex.end())
        EraseMember(gone->second);
}

// Only the keys count for IsIgnored; m_ignored is kept whole for the windows that list it.
void CVuroSalonDoc::OnIgnoreList(std::vector<ChatUser> users)
{
    m_ignored = std::move(users);
    m_ignoredKeys.clear();
    for (const ChatUser& ignored : m_ignored)
        m_ignoredKeys.insert(ignored.key);
    // Members are re-sent so the list redraws ignored members with their new category.
    UpdateAllViews(nullptr, MembersReset, static_cast<const std::vector<ChatUser>*>(&m_members));
}

void CVuroSalonDoc::OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text)
{
    // Messages from ignored senders are dropped and never stored.
    if (IsIgnored(sender))
        return;
    ChatLine line;
    line.senderKey = sender.key;
    line.senderPseudo = sender.pseudo;
    line.category = CategoryOf(sender.key);
    line.text = text;
    line.colour = colour;
    line.mode = mode;
    line.time = std::chrono::system_clock::now();
    // The user's own messages are highlighted.
    line.highlight = sender.key == m_params.own.key ? 1 : 0;
    // A message whose text before the first "> " equals the user's pseudonym, such as "Lea> hi"
    // for Lea, is also highlighted and marks the window modified.
    const std::size_t mark = text.find("> ");
    if (mark != std::string::npos && text.compare(0, mark, m_params.own.pseudo) == 0) {
        line.highlight = 1;
        SetModifiedFlag(true);
    }
    // Only others' messages count as mentions, so the user naming themselves does not flag the
    // window.
    if (sender.key != m_params.own.key && NamesPseudo(text, m_params.own.pseudo)) {
        line.mention = true;
        SetModifiedFlag(true);
    }
    AddLine(std::move(line));
}

void CVuroSalonDoc::OnInformation(const std::string& text)
{
    AddNotice(Text("Information : ") + text, true);
    SetModifiedFlag(true);
}

void CVuroSalonDoc::OnUnknownLine(const std::string& line)
{
    AddNotice(Text("Une commande inconnue à VuroClient3 est survenue : veuillez nous contacter en précisant "
                   "la ligne suivante : \n")
                  + line,
              true);
    SetModifiedFlag(true);
}

void CVuroSalonDoc::OnIgnoredBy(const ChatUser& user)
{
    AddNotice(Text("Vous avez été ignoré par ") + user.pseudo, true);
    SetModifiedFlag(true);
}

void CVuroSalonDoc::OnKicked(const ChatUser& kicked, const ChatUser& kicker)
{
    AddNotice(kicked.pseudo + Text(" a été éjécté(e) par ") + kicker.pseudo, false);
}

// --- Requests of the main frame and other windows -----------------------------

void CVuroSalonDoc::GoToRoom(const RoomInfo& room)
{
    // m_roomChosen makes the login's connected step join this room, so the choice survives a
    // reconnect.
    m_room = room;
    UpdateTitle();
    m_roomChosen = 1;
    if (!m_routing)
        return;
    // Connected joins now; idle restarts the connection, and the join then comes from
    // OnStateChanged.
    if (m_state == StateConnected)
        m_routing->SendJoinRoom(m_room, GetWindowNumber());
    else if (m_state == StateIdle)
        m_routing->RestartConnection(GetWindowNumber());
    // In any other state the join follows when the login completes.
}

bool CVuroSalonDoc::IsIgnored(const ChatUser& user) const
{
    return m_ignoredKeys.count(user.key) != 0;
}

// Partners are unique by key; adding a known key again does nothing.
void CVuroSalonDoc::AddPrivatePartner(const ChatUser& user)
{
    const bool known = std::any_of(m_privatePartners.begin(), m_privatePartners.end(),
                                   [&](const ChatUser& partner) { return partner.key == user.key; });
    if (!known)
        m_privatePartners.push_back(user);
}

// Removes at most the first partner with this key; an unknown key is ignored.
void CVuroSalonDoc::RemovePrivatePartner(const std::string& key)
{
    const auto it = std::find_if(m_privatePartners.begin(), m_privatePartners.end(),
                                 [&](const ChatUser& partner) { return partner.key == key; });
    if (it != m_privatePartners.end())
        m_privatePartners.erase(it);
}

const ChatUser* CVuroSalonDoc::FindMember(const std::string& key) const
{
    const auto it = m_memberIndex.find(key);
    return it == m_memberIndex.end() ? nullptr : &m_members[it->second];
}

int CVuroSalonDoc::CategoryOf(const std::string& key) const
{
    const ChatUser* member = FindMember(key);
    // A key not in the list gets 5, the same category as an ignored member.
    return member ? MemberCategory(*member, IsIgnored(*member)) : 5;
}

void CVuroSalonDoc::FillTip(const ChatUser& member, InfoTipText& tip) const
{
    tip.colour = CChatPalette::ChatColor(MemberCategory(member, IsIgnored(member)));
    tip.hasColour = true;
    // The tip reads "age, sex letter, town, pseudonym".
    tip.text = std::to_string(member.age) + ", " + SexLetter(member.sex) + ", " + member.town + ", " + member.pseudo;
}

bool CVuroSalonDoc::MemberInfo(const std::string& key, InfoTipText& tip) const
{
    const ChatUser* member = FindMember(key);
    if (!member)
        return false;
    FillTip(*member, tip);
    return true;
}

// Always returns true; with no line or a notice under the position the tip text is left as it is.
bool CVuroSalonDoc::LineInfoAt(int position, InfoTipText& tip) const
{
    const ChatLine* line = LineAt(position);
    if (line && !line->senderPseudo.empty()) {
        if (const ChatUser* member = FindMember(line->senderKey))
            FillTip(*member, tip);
        else
            tip.text = "?, ?, ?, " + line->senderPseudo;
    }
    // An empty text keeps the tip hidden.
    return true;
}

void CVuroSalonDoc::AddressLineAt(int position)
{
    const ChatLine* line = LineAt(position);
    if (line && !line->senderPseudo.empty()) {
        // The pseudonym is copied so the hint's pointer stays valid even if a view changes the
        // lines while handling it.
        const std::string pseudo = line->senderPseudo;
        UpdateAllViews(nullptr, AddressUser, &pseudo);
    }
}

void CVuroSalonDoc::Disconnect()
{
    if (m_routing)
        m_routing->Disconnect(GetWindowNumber());
}

// --- Requests of the room view -------------------------------------------------

bool CVuroSalonDoc::SendRoomMessage(int mode, int colour, const std::string& text)
{
    // The message comes back from the server: nothing is added here.
    if (m_routing && m_routing->SendRoomMessage(mode, colour, text, GetWindowNumber())) {
        // A message that leaves clears the flag, so a later refusal is reported again.
        m_refusalShown = false;
        return true;
    }
    if (!m_refusalShown) {
        m_refusalShown = true;
        AddNotice(NotConnectedText(), true);
    }
    return false;
}

void CVuroSalonDoc::ToggleIgnoreMember(const std::string& key)
{
    if (const ChatUser* member = FindMember(key)) {
        // Copied before the call, so the user stays valid even if the member list changes
        // meanwhile.
        const ChatUser user = *member;
        ToggleIgnore(user);
    }
}

void CVuroSalonDoc::ToggleIgnore(const ChatUser& user)
{
    // The list itself changes when the server sends it back.
    if (!m_routing)
        return;
    // Chooses the request by whether the key is in the current ignore list.
    if (IsIgnored(user))
        m_routing->UnignoreUser(user, GetWindowNumber());
    else
        m_routing->IgnoreUser(user, GetWindowNumber());
}

void CVuroSalonDoc::OpenMemberDialogue(const std::string& key)
{
    if (const ChatUser* member = FindMember(key)) {
        // A copy, for the same reason as in ToggleIgnoreMember.
        const ChatUser user = *member;
        if (m_routing)
            m_routing->OpenPrivateDialogue(user, GetWindowNumber());
    }
}

void CVuroSalonDoc::ReportBehaviour()
{
    if (m_routing)
        m_routing->ReportBehaviour(GetWindowNumber());
}

void CVuroSalonDoc::SetRefusePrivate(bool refuse)
{
    // Every room of the same identity refuses alike; own.flags follows when
    // the server confirms.
    const int flags = refuse ? (m_params.own.flags | kRefusePrivateBit) : (m_params.own.flags & ~kRefusePrivateBit);
    if (m_directory)
        m_directory->SetFlagsForIdentity(flags, GetWindowKey());
}

// Re-sends the unchanged list so views sort and redraw it again.
void CVuroSalonDoc::ResortMembers()
{
    UpdateAllViews(nullptr, MembersReset, static_cast<const std::vector<ChatUser>*>(&m_members));
}

// --- Title and closing -----------------------------------------------------------

void CVuroSalonDoc::UpdateTitle()
{
    // The room name is Windows-1252 and is converted before it reaches the title.
    if (m_room.name.empty())
        SetTitle(QStringLiteral("Aucun Salon"));
    else
        SetTitle(QStringLiteral("#%1 %2").arg(framework::FromCp1252(m_room.name)).arg(m_room.number));
}

void CVuroSalonDoc::OnCloseDocument()
{
    // Guards against a second close of the same document.
    if (IsClosed())
        return;
    // No question when the whole host is closing, when idle, or when no private dialogue is open.
    const bool closingAll = Host() && Host()->IsClosing();
    if (!closingAll && m_state != StateIdle && !m_privatePartners.empty()) {
        std::string question = Text("Les fenètres de dialogues en privé suivantes :\n");
        for (const ChatUser& partner : m_privatePartners) {
            question += partner.pseudo + ", ";
            const std::size_t lineStart = question.rfind('\n');
            // Breaks the line once the text since the last newline passes 60 characters, so each
            // line of names ends just after the pseudonym that crossed the width.
            if (question.size() - (lineStart + 1) > kQuestionLineWidth)
                question += '\n';
        }
        question += Text("seront fermées si vous fermez ce salon\nEtes-vous sur de vouloir faire cela ?");
        if (!framework::prompts().AskYesNoTitled(framework::FromCp1252(question), QStringLiteral("ATTENTION !")))
            return;
    }
    // Number and key are read before the base close so they can still be passed to
    // RoomWindowClosed afterwards.
    const int number = GetWindowNumber();
    const std::string key = GetWindowKey();
    if (m_routing) {
        m_routing->ClosePrivateDialogues(number);
        m_routing->Disconnect(number);
    }
    CVuroClient3Doc::OnCloseDocument();
    // The routing is told only after the document itself has closed.
    if (m_routing)
        m_routing->RoomWindowClosed(number, key);
}
