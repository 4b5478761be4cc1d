#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>

// How many private dialogue windows the peers of a connection may open by
// writing to the user. A person rarely gets more than a few new dialogues a
// minute; a server that makes up senders by the thousand must not bury the
// user under windows. Per connection:
//   - at most kMaxNewPerPeriod windows opened by peers within any kPeriod;
//   - at most kMaxOpenByPeers windows opened by peers open at once, however
//     slowly they came (fifty already fill the tab bar several times over).
// Past either bound a new sender opens no window and the message is dropped.
// The room's console says so once a flood and reason: again only when the
// reason changes, or when a window has opened after a whole period without
// a refusal. Dialogues the user opens, and messages of dialogues already
// open, are not counted.
class CIncomingDialogueGate {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr int kMaxNewPerPeriod = 10;
    static constexpr std::chrono::seconds kPeriod{60};
    static constexpr int kMaxOpenByPeers = 50;

    enum Verdict {
        Open,    // the new sender gets a window
        TooFast, // too many new senders lately
        TooMany, // too many windows of peers open
    };
    struct Answer {
        Verdict verdict = Open;
        bool tell = false; // a refusal the console must tell of
    };

    explicit CIncomingDialogueGate(Now now = Clock::now);
    void SetClock(Now now) { m_now = std::move(now); }

    // A new sender writes on the connection, whose peers have openByPeers
    // windows open: whether the sender gets one. An opening is counted.
    Answer Admit(int connectionId, int openByPeers);
    // The connection's room window has closed.
    void Forget(int connectionId);

    // The console's notice of a refusal (Windows-1252).
    static std::string RefusalText(Verdict verdict);

private:
    struct Connection {
        std::deque<Clock::time_point> recent; // openings within the last period
        Clock::time_point lastRefusal;
        Verdict told = Open; // the refusal the console told of in this flood
    };

    Now m_now;
    std::map<int, Connection> m_connections;
};
