#pragma once

#include <functional>

// The back-off of the automatic reconnection of a chat connection: how long
// to wait before each new attempt, and whether a connection error calls for
// one at all. It only counts; the caller owns the timer and the connection.
class CReconnectSchedule {
public:
    static constexpr int kFirstDelayMs = 5000;
    static constexpr int kMaxDelayMs = 5 * 60 * 1000;
    // Each delay is moved by up to this fraction either way, so that the
    // windows of one user (or many users after one outage) do not all knock
    // at the same moment.
    static constexpr double kJitter = 0.10;

    // A number in [0, 1); values outside are clamped.
    using RandomSource = std::function<double()>;

    // An empty random source takes a seeded generator of its own. Tests and
    // a faster pace (firstDelayMs, maxDelayMs) are set here; a first delay
    // below 1 ms counts as 1 ms and a cap below it as the first delay.
    explicit CReconnectSchedule(RandomSource random = {}, int firstDelayMs = kFirstDelayMs,
                                int maxDelayMs = kMaxDelayMs);

    // The delay before the next attempt, in milliseconds: the first delay,
    // then doubled at each call up to the cap, each moved by the jitter and
    // never above the cap. Counts one attempt.
    int Next();
    // After a successful login: the next delay is the first one again.
    void Reset();
    // Attempts counted by Next since the last Reset.
    int Attempts() const { return attempts_; }
    // Whether Next has been called since the last Reset: a reconnection is under way.
    bool IsRetrying() const { return attempts_ > 0; }

    // Whether the connection error errorCode (a ConnectionError of
    // ChatRecords.h) calls for another attempt. Only a network failure does,
    // and only for a connection that was logged in when it failed or while a
    // reconnection is under way (its attempts fail before logging in). Never
    // after the user closed the connection, a refused login or alias, the
    // proxy's refusal, or the server's limit of connections per pseudonym.
    bool ShouldReconnect(int errorCode, bool wasLoggedIn) const;
    // The errors that a later attempt may not meet again: the network or a
    // server that went away or kept silent.
    static bool IsNetworkFailure(int errorCode);

private:
    RandomSource random_;
    int firstDelayMs_;
    int maxDelayMs_;
    int baseMs_;  // the next delay before the jitter
    int attempts_ = 0;
};
