#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/ChatRecords.h"
#include "net/HttpSocket.h"
#include "net/NicknameDirectory.h"
#include "net/OneShotTimer.h"
#include "net/TextConverter.h"

class CChatSessionManager;

// One chat connection: the login sequence, the inbound dispatch and the
// outbound commands. Every event goes to the listener, the table that owns
// the connection.
class CChatSocket : public CHttpSocket, public CTextConverter {
public:
    static constexpr std::uint16_t kWebPort = 80;
    static constexpr std::uint16_t kChatPort = 6666;
    // How long a login step may wait for the service (a connect, an answer,
    // the greeting) before the connection gives up.
    static constexpr int kStepTimeoutMs = 30000;

    CChatSocket(CChatSessionManager& listener, int connectionId);
    ~CChatSocket() override;

    int GetConnectionId() const { return connectionId_; }
    int GetState() const { return state_; }
    const SessionParams& GetSession() const { return session_; }
    std::vector<std::string> GetDirectoryAddresses() const { return directory_.Addresses(); }
    std::vector<std::string> GetDirectoryNames() const { return directory_.Names(); }

    // The login sequence. Connect is refused (false) unless the state is 0;
    // Disconnect is refused (false) in state 0, and while the error of a
    // connection that has closed already is being told.
    bool Connect(const SessionParams& params);
    bool Disconnect();
    // The time a login step may wait for the service (kStepTimeoutMs unless
    // changed). A step waiting now starts its wait again with it. A
    // connected chat connection waits for ever: the service pings it.
    void SetStepTimeout(int milliseconds);
    // Whether a login step is waiting for the service now.
    bool IsStepTimerActive() const { return stepTimer_.IsActive(); }

    // The send path. False, with nothing sent, in state 0 and while the
    // error of a connection that has closed already is being told. Otherwise
    // the text (converted to UTF-8 in state 15 only) goes to one send call,
    // and a failure closes the connection with reason 3; the result is then
    // true.
    bool SendLine(const std::string& text);

    // The outbound commands. Each returns false (and sends nothing) unless
    // SendLine would send (state 15, not closing). TAB, CR and LF
    // inside a text field become spaces.
    bool SendRoomListRequest(int kind);
    bool RequestRoomMembers();
    bool SendJoinRoom(const RoomInfo& room);
    bool SendRoomMessage(int mode, int colour, const std::string& text);
    bool SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text);
    bool OpenPrivate(const ChatUser& user);
    bool ClosePrivate(const std::string& key);
    bool RequestUserInfo(const ChatUser& user);
    bool IgnoreUser(const ChatUser& user);
    bool UnignoreUser(const ChatUser& user);
    bool SetOwnFlags(int flags);
    bool SetFriendsMessage(const std::string& text);
    bool SearchUsers(bool byTown, const std::string& text, int ageCriterion, int sexCriterion);
    bool RequestConnectedCount();
    bool ReportBehaviour();
    // "0" + single digit, otherwise decimal: the mode and colour of messages.
    static std::string TwoDigits(int value);

    // Inbound dispatch, exposed for tests and fuzzers: the dispatch of one line
    // received in state 15 (as received, without its LF).
    void DispatchLine(std::string_view line);

    // Inbound dispatch helpers, exposed for tests.
    // Signed decimal: blanks skipped, optional sign, digits up to the first
    // non-digit; no digits read as 0 (saturates at the int32 limits).
    static std::int32_t ParseNumber(std::string_view text);
    // The private-data check; true and payload filled when T carries one.
    static bool DecodePrivatePayload(const std::string& text, const std::string& senderKey,
                                     const std::string& ownKey, PrivatePayload& payload);

protected:
    void OnLine(std::string_view line) override;
    void OnClosed(int reason) override;
    void OnConnected() override;
    void OnRawReceived(const std::string& chunk) override;
    void OnRawSent(const std::string& text) override;

private:
    void SetState(int state);
    static bool WaitsForService(int state);
    void OnStepTimeout();
    // SetState, then whether the connection is still in that state: an event
    // handler may have closed it (Disconnect), and then the step goes no further.
    bool Enter(int state);
    void ConnectWeb();
    void ConnectChat();
    void SendLoginRequest();
    void SendChatPageRequest();
    void SendValidationRequest();
    void SendTempIdRequest();
    void HandleHttpLine(std::string_view line);
    void HandleGreetingLine(std::string_view line);
    // What the dispatch of a line reuses from one line to the next, so that
    // a line costs no heap memory beyond what its event hands over.
    struct InboundScratch {
        std::string converted;                 // the line in Windows-1252, when it differs
        std::vector<std::string_view> fields;  // the entries of a directory line
        std::string text;                      // the text of a single-record event
    };
    void Dispatch(std::string_view line, InboundScratch& scratch);
    bool SendCommand(std::initializer_list<std::string_view> fields);

    CChatSessionManager& listener_;
    int connectionId_;
    int state_ = StateIdle;
    bool closing_ = false;  // an error of a closed connection is being told
    SessionParams session_;
    CNicknameDirectory directory_;  // lives as long as the connection object
    InboundScratch scratch_;
    bool scratchBusy_ = false;  // a line is being dispatched: one from its handlers brings its own
    int stepTimeoutMs_ = kStepTimeoutMs;
    COneShotTimer stepTimer_;  // last member: gone before anything it could reach
};
