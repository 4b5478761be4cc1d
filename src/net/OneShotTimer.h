#pragma once

#include <functional>
#include <memory>

// The timer seam of the core, beside the socket one (AsyncSocket.h): the
// core never talks to the platform's timers. COneShotTimer's platform half
// (an IPlatformTimer) is made by a factory that the application installs
// once at start-up (the Qt one lives in src/framework/QtTimer.h); tests
// install their own, or none, in which case a timer never fires.
//
// Everything runs on the thread that owns the sockets (the GUI thread).

// One platform timer. Destroying it cancels it: its callback is never
// called afterwards, even when the destruction happens inside that callback.
class IPlatformTimer {
public:
    virtual ~IPlatformTimer() = default;
    // (Re)starts the countdown; the callback runs once when it expires.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};

// Makes platform timers. Installed once by the application.
class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    // A new stopped timer that calls onTimeout when it expires; null on failure.
    virtual std::unique_ptr<IPlatformTimer> CreateTimer(std::function<void()> onTimeout) = 0;
};

class COneShotTimer {
public:
    explicit COneShotTimer(std::function<void()> onTimeout);
    COneShotTimer(const COneShotTimer&) = delete;
    COneShotTimer& operator=(const COneShotTimer&) = delete;
    ~COneShotTimer();

    // The factory every COneShotTimer uses (not owned; it must outlive the
    // timers it made). Null: timers never fire.
    static void SetFactory(ITimerFactory* factory);
    static ITimerFactory* GetFactory();

    // (Re)starts the countdown. The platform timer is made at the first
    // start and kept, so that a start from inside the callback is safe.
    void Start(int milliseconds);
    void Stop();
    // Counting down: started, and neither expired nor stopped since.
    bool IsActive() const { return active_; }

private:
    void Expired();

    std::function<void()> onTimeout_;
    std::unique_ptr<IPlatformTimer> timer_;
    bool active_ = false;
};
