#pragma once

#include "chat/VuroClient3Doc.h"
#include "controls/InfoTip.h"
#include "net/ChatRecords.h"

#include <memory>
#include <string>
#include <vector>

struct ColorEntry;
class IWebPages;
class IWindowDirectory;

// The palette index of a friend: by sex only.
int FriendColour(const ChatUser& user);
// A friend's list entry: the address, " en tant que " and the pseudonym when
// they differ, then " - " and the extra text.
std::unique_ptr<ColorEntry> FriendEntry(const ChatUser& user);

// The friends window of one identity (window number -1, keyed by the
// identity): the friends online, the own state text and the busy flag, and
// the requests that go out on a logged-in connection of that identity.
class CVuroAmisDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    enum Hint {
        FriendsChanged = 1, // arg: const std::vector<ChatUser>*
        OwnStateText = 2,   // arg: const std::string*
        OwnFlagsChanged = 3,
    };
    static constexpr int kBusyBit = 64;

    // directory carries the requests for the identity's connections,
    // webPages the friends' pages.
    explicit CVuroAmisDoc(IWindowHost* host = nullptr, IWindowDirectory* directory = nullptr,
                          IWebPages* webPages = nullptr);

    // --- From the main frame ----------------------------------------------
    void OnFriendsOnline(std::vector<ChatUser> users);
    void OnFriendOffline(const ChatUser& user);
    void OnOwnStateText(const std::string& text);
    void UpdateOwnFlags(int flags);

    // --- From the view ------------------------------------------------------
    int FindUser(const std::string& key) const;
    bool GetUserTip(const std::string& key, InfoTipText& tip) const;
    void Broadcast(const std::string& text);
    void SetBusy(bool on);
    void OpenPrivateDialogue(const std::string& key);
    void OpenWebPage(int kind, const std::string& text);

    // "Ami(e)s - " and the identity.
    void UpdateTitle() override;

    const std::vector<ChatUser>& Friends() const { return m_friends; }
    int OwnFlags() const { return m_ownFlags; }

private:
    IWindowDirectory* m_directory;
    IWebPages* m_webPages;
    std::vector<ChatUser> m_friends;
    int m_ownFlags = 0;
};
