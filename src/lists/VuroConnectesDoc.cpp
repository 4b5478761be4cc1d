/*
 * Turns found users into coloured list entries with their sort order, and maps the search form's
 * list positions to the values the server takes. The document keeps the last search result. It
 * passes searches, room joins and private dialogues to the window directory, finding users by the
 * key stored in each entry.
 */
#include "lists/VuroConnectesDoc.h"

#include "chat/VuroSalonDoc.h"
#include "controls/ColorListBox.h"
#include "host/WindowDirectory.h"
#include "res/ChatPalette.h"
#include "res/UserColours.h"

int ConnectedColour(const ChatUser& user)
{
    return StatusOrSexColour(user);
}

std::unique_ptr<ColorEntry> ConnectedEntry(const ChatUser& user)
{
    auto entry = std::make_unique<ColorEntry>();
    entry->key = user.key;
    entry->sortValue = user.sex;
    const std::string room = " - (Salon " + user.room.name + " - " + std::to_string(user.room.number) + ")";
    entry->text = user.pseudo + room;
    // Two runs cover the whole text: the pseudonym's bytes, then the room suffix in colour 0. For
    // pseudo "Lea" in room Lyon number 2 the text is "Lea - (Salon Lyon - 2)", with runs 0+3 and
    // 3+19.
    entry->runs = {
        {0, user.pseudo.size(), CChatPalette::ChatColor(ConnectedColour(user))},
        {user.pseudo.size(), room.size(), CChatPalette::ChatColor(0)},
    };
    return entry;
}

int CompareConnected(const ColorEntry& a, const ColorEntry& b)
{
    // Sex decides first, with -1 after every other value: (0, -1) gives -1, so women precede the
    // unknown. Equal sexes fall back to the byte order of the text, which starts with the
    // pseudonym.
    if (a.sortValue != b.sortValue) {
        if (a.sortValue == -1)
            return 1;
        if (b.sortValue == -1)
            return -1;
        return a.sortValue < b.sortValue ? -1 : 1;
    }
    return a.text.compare(b.text);
}

int AgeValue(int position)
{
    // List position 0 gives -2; position 10 gives 10 and 11 gives -1.
    if (position <= 0)
        return -2;
    // The server's brackets stop at "50 - 55 ans": every older one is -1.
    return position <= 10 ? position : -1;
}

int SexValue(int position)
{
    switch (position) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return -1;
    default:
        return -2;
    }
}

CVuroConnectesDoc::CVuroConnectesDoc(IWindowHost* host, IWindowDirectory* directory)
    : CVuroClient3Doc(host),
      m_directory(directory)
{
}

void CVuroConnectesDoc::Search(int kind, const std::string& text, int ageValue, int sexValue)
{
    if (m_directory)
        m_directory->Search(kind, text, ageValue, sexValue);
}

void CVuroConnectesDoc::OnSearchResult(std::vector<ChatUser> users)
{
    // The cut flag is taken before the vector is stored and is what ResultCut reports for the
    // view's status line.
    m_resultCut = KeepFirstEntries(users);
    m_users = std::move(users);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, ResultReceived, static_cast<const std::vector<ChatUser>*>(&m_users));
}

int CVuroConnectesDoc::FindUser(const std::string& key) const
{
    for (std::size_t i = 0; i < m_users.size(); ++i)
        if (m_users[i].key == key)
            return int(i);
    return -1;
}

void CVuroConnectesDoc::JoinUserRoom(const std::string& key)
{
    const int index = FindUser(key);
    if (index < 0)
        return;
    // A copy: joining may start a connection, and a new result may come in meanwhile.
    const RoomInfo room = m_users[std::size_t(index)].room;
    // Someone in no room (or in a private one) has no room to join: joining
    // a nameless room would only earn a refusal.
    if (room.name.empty())
        return;
    if (m_directory)
        m_directory->JoinRoom(room, -1);
}

void CVuroConnectesDoc::OpenPrivateDialogue(const std::string& key)
{
    const int index = FindUser(key);
    if (index < 0)
        return;
    const ChatUser user = m_users[std::size_t(index)];
    if (m_directory)
        m_directory->OpenPrivateDialogueFor(user, {});
}

bool CVuroConnectesDoc::GetUserTip(const std::string& key, InfoTipText& tip) const
{
    const int index = FindUser(key);
    if (index < 0)
        return false;
    const ChatUser& user = m_users[std::size_t(index)];
    tip.text = std::to_string(user.age) + ", " + SexLetter(user.sex) + ", " + user.town + ", " + user.pseudo;
    tip.colour = CChatPalette::ChatColor(ConnectedColour(user));
    tip.hasColour = true;
    return true;
}

void CVuroConnectesDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Connecté(e)s"));
}
