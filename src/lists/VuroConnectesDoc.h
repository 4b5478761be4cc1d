#pragma once

#include "chat/VuroClient3Doc.h"
#include "controls/InfoTip.h"
#include "lists/ListBounds.h"
#include "net/ChatRecords.h"

#include <memory>
#include <string>
#include <vector>

struct ColorEntry;
class IWindowDirectory;

// The palette index of a found user: by status, else by sex.
int ConnectedColour(const ChatUser& user);
// A found user's list entry: the pseudonym in the user's colour, then
// " - (Salon <name> - <number>)" in black; sorted by sex.
std::unique_ptr<ColorEntry> ConnectedEntry(const ChatUser& user);
// The order of the list: women, men, then the others, unknown (-1) last;
// alphabetical (byte order) within one sex.
int CompareConnected(const ColorEntry& a, const ColorEntry& b);
// The values the server takes for the age and sex lists' positions.
int AgeValue(int position);
int SexValue(int position);

// The connected-users window (number 200): the last search result, and
// searching, dialogues and joining from it.
class CVuroConnectesDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    enum Hint {
        ResultReceived = 1, // arg: const std::vector<ChatUser>*
    };
    // The people kept of one result; the status line tells of a cut one.
    static constexpr std::size_t kMaxResults = kMaxListEntries;

    // directory carries the searches, joins and dialogues.
    explicit CVuroConnectesDoc(IWindowHost* host = nullptr, IWindowDirectory* directory = nullptr);

    // kind 0 by pseudonym, 1 by town.
    void Search(int kind, const std::string& text, int ageValue, int sexValue);
    void OnSearchResult(std::vector<ChatUser> users);
    int FindUser(const std::string& key) const;
    void JoinUserRoom(const std::string& key);
    void OpenPrivateDialogue(const std::string& key);
    bool GetUserTip(const std::string& key, InfoTipText& tip) const;

    // "Connecté(e)s".
    void UpdateTitle() override;

    const std::vector<ChatUser>& Users() const { return m_users; }
    // The last result had more people than are kept.
    bool ResultCut() const { return m_resultCut; }

private:
    IWindowDirectory* m_directory;
    std::vector<ChatUser> m_users;
    bool m_resultCut = false;
};
