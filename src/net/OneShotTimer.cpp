/*
 * Wraps a platform timer, made on the first Start, into a restartable one-shot callback that Stop
 * silences.
 */
#include "net/OneShotTimer.h"

#include <utility>

namespace {
ITimerFactory* g_factory = nullptr;
}

COneShotTimer::COneShotTimer(std::function<void()> onTimeout) : onTimeout_(std::move(onTimeout)) {}

COneShotTimer::~COneShotTimer() = default;

void COneShotTimer::SetFactory(ITimerFactory* factory) { g_factory = factory; }

ITimerFactory* COneShotTimer::GetFactory() { return g_factory; }

void COneShotTimer::Start(int milliseconds)
{
    // Capturing this holds because timer_ dies with this object, and a destroyed platform timer
    // never calls back.
    if (!timer_ && g_factory)
        timer_ = g_factory->CreateTimer([this] { Expired(); });
    if (!timer_)
        return;
    active_ = true;
    timer_->Start(milliseconds);
}

void COneShotTimer::Stop()
{
    active_ = false;
    if (timer_)
        timer_->Stop();
}

void COneShotTimer::Expired()
{
    // An expiry after Stop is ignored; clearing active_ first lets the callback call Start again.
    if (!active_)
        return;
    active_ = false;
    // A copy: the callback may destroy this timer, and with it onTimeout_.
    const std::function<void()> callback = onTimeout_;
    callback();
}
