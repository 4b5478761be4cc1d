/*
 * Keeps the friends list of one identity and turns the main frame's friend events into view
 * updates, while the view's requests go out through the window directory or the web pages, each
 * tagged with this window's key. The list is merged by pseudonym and looked up by key; every
 * change notifies the views with a hint and, for FriendsChanged, a pointer to the whole list. A
 * null directory or web pages makes the matching requests do nothing.
 */
#include "lists/VuroAmisDoc.h"

#include "chat/VuroSalonDoc.h"
#include "controls/ColorListBox.h"
#include "framework/Cp1252.h"
#include "host/WebPages.h"
#include "host/WindowDirectory.h"
#include "res/ChatPalette.h"
#include "res/UserColours.h"

#include <algorithm>

namespace {
// The page kind whose text is a friend's key, sent on as that friend's pseudonym.
constexpr int kMailTo = 3;
} // namespace

int FriendColour(const ChatUser& user)
{
    return SexColour(user.sex);
}

std::unique_ptr<ColorEntry> FriendEntry(const ChatUser& user)
{
    auto entry = std::make_unique<ColorEntry>();
    entry->key = user.key;
    const QColor colour = CChatPalette::ChatColor(FriendColour(user));
    const QColor black = CChatPalette::ChatColor(0);
    // Each run holds its start and length in bytes within text: for address "ab" and another
    // pseudonym, the runs start at 0, 2 and 15.
    auto run = [&](const std::string& text, const QColor& runColour) {
        entry->runs.push_back({entry->text.size(), text.size(), runColour});
        entry->text += text;
    };
    run(user.address, colour);
    if (user.address != user.pseudo) {
        run(" en tant que ", black);
        run(user.pseudo, colour);
    }
    run(" - " + user.extra, black);
    return entry;
}

CVuroAmisDoc::CVuroAmisDoc(IWindowHost* host, IWindowDirectory* directory, IWebPages* webPages)
    : CVuroClient3Doc(host),
      m_directory(directory),
      m_webPages(webPages)
{
    SetWindowNumber(-1);
}

void CVuroAmisDoc::OnFriendsOnline(std::vector<ChatUser> users)
{
    // An empty report on an empty list leaves the window unmarked.
    if (!m_friends.empty() || !users.empty())
        SetModifiedFlag(true);
    for (ChatUser& user : users) {
        // A known pseudonym is replaced in place, keeping its position; a new one goes to the end.
        const auto it = std::find_if(m_friends.begin(), m_friends.end(),
                                     [&](const ChatUser& known) { return known.pseudo == user.pseudo; });
        if (it != m_friends.end())
            *it = std::move(user);
        else
            m_friends.push_back(std::move(user));
    }
    UpdateAllViews(nullptr, FriendsChanged, static_cast<const std::vector<ChatUser>*>(&m_friends));
}

void CVuroAmisDoc::OnFriendOffline(const ChatUser& user)
{
    const auto it = std::find_if(m_friends.begin(), m_friends.end(),
                                 [&](const ChatUser& known) { return known.pseudo == user.pseudo; });
    if (it != m_friends.end())
        m_friends.erase(it);
    // Marked and notified even when the user was not in the list.
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, FriendsChanged, static_cast<const std::vector<ChatUser>*>(&m_friends));
}

void CVuroAmisDoc::OnOwnStateText(const std::string& text)
{
    UpdateAllViews(nullptr, OwnStateText, &text);
}

void CVuroAmisDoc::UpdateOwnFlags(int flags)
{
    if (flags == m_ownFlags)
        return;
    m_ownFlags = flags;
    UpdateAllViews(nullptr, OwnFlagsChanged);
}

int CVuroAmisDoc::FindUser(const std::string& key) const
{
    for (std::size_t i = 0; i < m_friends.size(); ++i)
        if (m_friends[i].key == key)
            return int(i);
    return -1;
}

bool CVuroAmisDoc::GetUserTip(const std::string& key, InfoTipText& tip) const
{
    const int index = FindUser(key);
    if (index < 0)
        return false;
    const ChatUser& user = m_friends[std::size_t(index)];
    tip.text = std::to_string(user.age) + ", " + SexLetter(user.sex) + ", " + user.town + ", " + user.pseudo;
    tip.colour = CChatPalette::ChatColor(FriendColour(user));
    tip.hasColour = true;
    return true;
}

void CVuroAmisDoc::Broadcast(const std::string& text)
{
    if (m_directory)
        m_directory->BroadcastFriendsMessage(text, GetWindowKey());
}

void CVuroAmisDoc::SetBusy(bool on)
{
    // Only asks the connections; m_ownFlags itself changes only through UpdateOwnFlags. Flags 3
    // with on give 67, and 67 with off give 3.
    const int flags = on ? (m_ownFlags | kBusyBit) : (m_ownFlags & ~kBusyBit);
    if (m_directory)
        m_directory->SetFlagsForIdentity(flags, GetWindowKey());
}

void CVuroAmisDoc::OpenPrivateDialogue(const std::string& key)
{
    const int index = FindUser(key);
    if (index < 0)
        return;
    // A copy: opening a window may bring new friend events.
    const ChatUser user = m_friends[std::size_t(index)];
    if (m_directory)
        m_directory->OpenPrivateDialogueFor(user, GetWindowKey());
}

void CVuroAmisDoc::OpenWebPage(int kind, const std::string& text)
{
    std::string target = text;
    if (kind == kMailTo) {
        const int index = FindUser(text);
        if (index < 0)
            return;
        // The key is replaced by that friend's pseudonym; an unknown key opens nothing.
        target = m_friends[std::size_t(index)].pseudo;
    }
    // Number -1 with this window's key picks the session of that identity's room window.
    if (m_webPages)
        m_webPages->OpenWebPage(kind, target, -1, GetWindowKey());
}

void CVuroAmisDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Ami(e)s - ") + framework::FromCp1252(GetWindowKey()));
}
