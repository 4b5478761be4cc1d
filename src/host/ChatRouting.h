#pragma once

#include "net/ChatRecords.h"

#include <string>

// What a room window or a private dialogue asks of the main window about its
// own connection, whose number is the window's number. The forwarders hand a
// request to the connection and return false when it cannot send; the other
// operations find the windows concerned (they may close some) each time.
class IChatRouting {
public:
    virtual ~IChatRouting() = default;

    // --- Connection forwarders -------------------------------------------------
    virtual bool SendJoinRoom(const RoomInfo& room, int connectionId) = 0;
    virtual bool RequestRoomMembers(int connectionId) = 0;
    virtual bool SendRoomMessage(int mode, int colour, const std::string& text, int connectionId) = 0;
    virtual bool ReportBehaviour(int connectionId) = 0;
    virtual bool IgnoreUser(const ChatUser& user, int connectionId) = 0;
    virtual bool UnignoreUser(const ChatUser& user, int connectionId) = 0;
    virtual bool SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                                    int connectionId) = 0;
    virtual bool Disconnect(int connectionId) = 0;

    // --- Routing ------------------------------------------------------------------
    // Logs the room window's connection in again, with the identity of the
    // configuration (the window takes that identity as its key).
    virtual void RestartConnection(int connectionId) = 0;
    // Brings the dialogue with that user to the front, or opens it.
    virtual void OpenPrivateDialogue(const ChatUser& user, int connectionId) = 0;
    // The dialogue again after a new login: its partner's record and the
    // user's own, and the connection told that it is open.
    virtual void ReopenPrivateDialogue(const ChatUser& user, int connectionId) = 0;
    // Closes every dialogue of the connection.
    virtual void ClosePrivateDialogues(int connectionId) = 0;
    // The dialogue with that partner on that connection is closing.
    virtual void PrivateDialogueClosed(const std::string& partnerKey, int connectionId) = 0;
    // The room window keyed with that identity has closed.
    virtual void RoomWindowClosed(int connectionId, const std::string& key) = 0;
    // Has the connection's room window ignore the user, or no longer.
    virtual void ToggleIgnoreOn(const ChatUser& user, int connectionId) = 0;
    // The own state text of the connection's identity, for its friends window.
    virtual void OnFriendsMessage(const std::string& text, int connectionId) = 0;
};
