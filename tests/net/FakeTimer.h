#pragma once

// Timers the test drives by hand: nothing ever expires on its own, so a
// test of a long time-out runs at once and never depends on the clock.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "net/OneShotTimer.h"

class FakeTimerFactory;

class FakeTimer final : public IPlatformTimer {
public:
    FakeTimer(FakeTimerFactory& factory, std::function<void()> onTimeout);
    ~FakeTimer() override;

    void Start(int milliseconds) override
    {
        active = true;
        delayMs = milliseconds;
        ++starts;
    }
    void Stop() override { active = false; }

    // Test side: the time runs out (only a running timer expires).
    bool Expire()
    {
        if (!active)
            return false;
        active = false;
        const auto callback = onTimeout_;  // the callback may destroy this timer
        callback();
        return true;
    }

    bool active = false;
    int delayMs = 0;
    int starts = 0;  // Start calls so far

private:
    FakeTimerFactory& factory_;
    std::function<void()> onTimeout_;
};

class FakeTimerFactory final : public ITimerFactory {
public:
    std::unique_ptr<IPlatformTimer> CreateTimer(std::function<void()> onTimeout) override
    {
        auto timer = std::make_unique<FakeTimer>(*this, std::move(onTimeout));
        live.push_back(timer.get());
        ++created;
        return timer;
    }
    // The running timers.
    std::vector<FakeTimer*> Active() const
    {
        std::vector<FakeTimer*> running;
        for (FakeTimer* t : live)
            if (t->active)
                running.push_back(t);
        return running;
    }
    // Expires the one running timer; false when none or several run.
    bool ExpireTheActive()
    {
        const auto running = Active();
        return running.size() == 1 && running.front()->Expire();
    }

    std::vector<FakeTimer*> live;  // timers not yet destroyed
    int created = 0;
};

inline FakeTimer::FakeTimer(FakeTimerFactory& factory, std::function<void()> onTimeout)
    : factory_(factory), onTimeout_(std::move(onTimeout))
{
}

inline FakeTimer::~FakeTimer()
{
    factory_.live.erase(std::remove(factory_.live.begin(), factory_.live.end(), this), factory_.live.end());
}

// Installs a timer factory for the lifetime of the object, then restores the old one.
class TimerFactoryScope {
public:
    explicit TimerFactoryScope(ITimerFactory* f) : old_(COneShotTimer::GetFactory()) { COneShotTimer::SetFactory(f); }
    ~TimerFactoryScope() { COneShotTimer::SetFactory(old_); }
    TimerFactoryScope(const TimerFactoryScope&) = delete;
    TimerFactoryScope& operator=(const TimerFactoryScope&) = delete;

private:
    ITimerFactory* old_;
};
