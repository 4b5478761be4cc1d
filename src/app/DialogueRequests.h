#pragma once

#include "net/ChatRecords.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The private messages of strangers that wait for the user's answer instead
// of opening a window: one request per sender and connection, with the lines
// the sender wrote meanwhile in the order they came. A request lasts
// kLifetime; a sender the user blocks has every private message dropped for
// kBlockTime. A server that makes up senders by the thousand gets no more
// than kMaxRequests requests of kMaxLines lines each per connection: the
// newer senders and the later lines are dropped.
class CDialogueRequests {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr std::size_t kMaxRequests = 50;
    static constexpr std::size_t kMaxLines = 50;
    static constexpr std::chrono::minutes kLifetime{10};
    static constexpr std::chrono::hours kBlockTime{1};

    struct Line {
        int mode = 0;
        int colour = 0;
        std::string text;
    };
    struct Request {
        ChatUser sender;
        bool infoKnown = false; // age, sex and town are known
        std::vector<Line> lines;
        Clock::time_point arrived;
    };

    enum Outcome {
        Dropped, // blocked sender, or past a bound
        Opened,  // the sender's first line: a new request
        Added,   // one more line of a waiting request
    };

    explicit CDialogueRequests(Now now = Clock::now);
    void SetClock(Now now) { m_now = std::move(now); }

    // Whether private messages of that sender are dropped now.
    bool IsBlocked(int connectionId, const std::string& key);
    // Whether a request of that sender waits.
    bool IsWaiting(int connectionId, const std::string& key);
    // A line of a stranger: a new request, or one more line of the waiting one.
    // infoKnown tells whether the sender record carries age, sex and town.
    Outcome Hold(int connectionId, const ChatUser& sender, bool infoKnown, int mode, int colour,
                 const std::string& text);
    // The server's record of a user (without pseudonym): the waiting request
    // of that sender takes its age, sex and town. False when none waits.
    bool TakeInfo(int connectionId, const ChatUser& info);

    // The waiting requests of the connection, oldest first.
    const std::vector<Request>& Waiting(int connectionId);
    // Takes the request out of the queue (accepted or ignored).
    std::optional<Request> Take(int connectionId, const std::string& key);
    // Drops the request, and the sender's private messages for kBlockTime.
    void Block(int connectionId, const std::string& key);

    // Drops the requests past their lifetime and the blocks past their
    // time; the connections whose requests changed.
    std::vector<int> Expire();
    // How long until the oldest waiting request expires; none when none waits.
    std::optional<Clock::duration> UntilNextExpiry() const;
    // The connection went down: its requests go, the blocks stay.
    void DropRequests(int connectionId);
    // The connection's room window closed: requests and blocks go.
    void Forget(int connectionId);

private:
    struct Connection {
        std::vector<Request> requests; // oldest first
        std::map<std::string, Clock::time_point> blockedUntil;
    };

    // Expires the connection's requests and blocks; true when a request went.
    bool ExpireIn(Connection& connection, Clock::time_point now);
    Connection* Find(int connectionId);
    static Request* FindRequest(Connection& connection, const std::string& key);

    Now m_now;
    std::map<int, Connection> m_connections;
};
