#pragma once

#include "chat/ChatLine.h"
#include "chat/VuroClient3Doc.h"
#include "controls/InfoTip.h"
#include "net/ChatRecords.h"

#include <string>

class IChatRouting;
class IWebPages;

// The category of a user in a private dialogue: the room's member category
// without its ignore and flag rules. Also the palette index of the pseudonym.
int PrivateCategory(const ChatUser& user);

// The time stamp of a private line, "(%2d:%2d:%2d) ", in local time.
std::string TimeStamp(std::chrono::system_clock::time_point time);

// The document of a private dialogue: one partner over one connection. It is
// numbered by the connection's number and keyed by the partner's key; it
// holds the partner's record, a copy of the user's own record and the lines.
class CVuroPVDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    enum Hint {
        LineAdded = 1,         // arg: ChatLineList*; show its last line
        PvLinesRecoloured = 2, // arg: const ChatLineRefs*, the lines whose category changed
        TimesToggled = 3,      // arg: ChatLineList*; add or remove every stamp
        LinesTrimmed = 4,      // arg: int, the number of characters the oldest lines took
    };

    // routing carries the requests about the dialogue's connection,
    // webPages the partner's pages.
    explicit CVuroPVDoc(IWindowHost* host = nullptr, IChatRouting* routing = nullptr, IWebPages* webPages = nullptr);

    // --- From the main frame ----------------------------------------------
    void OnUserInfo(const ChatUser& user);
    void SetOwnUser(const ChatUser& user) { m_own = user; }
    void OnPrivateMessage(bool isCode73, int mode, int colour, const std::string& text);
    void OnAutoReply(int mode, int colour, const std::string& text, const std::string& replyText);
    void OnPeerDisconnected();
    void OnPrivateRefused();
    // The partner opened the dialogue by writing (the main frame bounds how
    // many such windows a connection's peers may open).
    void SetOpenedByPeer(bool byPeer) { m_openedByPeer = byPeer; }
    bool OpenedByPeer() const { return m_openedByPeer; }

    // --- From the view ------------------------------------------------------
    // False when the connection refuses it (not connected); the window then
    // says so, once until a message goes through or the partner is heard of.
    bool SendPrivateMessage(int mode, int colour, const std::string& text);
    void ToggleIgnorePeer();
    void ToggleTimes();
    // 1 add to friends, 3 mail, 4 profile: with the partner's pseudonym.
    void WebAction(int kind);
    bool LineInfoAt(int position, InfoTipText& tip) const;

    void AddNotice(const std::string& text, bool highlight);

    // The partner's pseudonym.
    void UpdateTitle() override;
    // Tells the main frame (the room's partner list and the server) first.
    void OnCloseDocument() override;

    const ChatUser& Partner() const { return m_partner; }
    const ChatUser& OwnUser() const { return m_own; }
    const ChatLineList& Lines() const { return m_lines; }
    bool PartnerInfoReceived() const { return m_partnerInfo != 0; }

private:
    void AddLine(ChatLine line);

    IChatRouting* m_routing;
    IWebPages* m_webPages;
    ChatUser m_partner;
    ChatUser m_own;
    ChatLineList m_lines;
    int m_partnerInfo = 0;
    bool m_refusalShown = false; // the window told of a refused message already
    bool m_openedByPeer = false;
};
