/*
 * Computes jittered, doubling reconnection delays and decides from a connection error whether
 * another attempt is due. baseMs_ holds the next delay before jitter, and attempts_ counts Next
 * calls since Reset.
 */
#include "net/ReconnectSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "net/ChatRecords.h"

CReconnectSchedule::CReconnectSchedule(RandomSource random, int firstDelayMs, int maxDelayMs)
    : random_(std::move(random)),
      firstDelayMs_(std::max(firstDelayMs, 1)),
      maxDelayMs_(std::max(maxDelayMs, firstDelayMs_)),
      baseMs_(firstDelayMs_)
{
    if (!random_) {
        // Without a supplied source, a Mersenne Twister seeded from std::random_device draws
        // uniformly from [0, 1).
        random_ = [generator = std::mt19937(std::random_device{}())]() mutable {
            return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
        };
    }
}

int CReconnectSchedule::Next()
{
    double r = random_();
    if (!(r >= 0.0))  // NaN too
        r = 0.0;
    r = std::min(r, 1.0);
    // With kJitter 0.10 and a base of 5000, r = 0 gives 4500 ms and r near 1 gives about 5500 ms.
    const double factor = 1.0 + kJitter * (2.0 * r - 1.0);
    const double delay = std::round(static_cast<double>(baseMs_) * factor);
    // With the defaults the bases run 5000, 10000, 20000, 40000, 80000, 160000, then 300000 for
    // good; a jittered 330000 is clipped to 300000.
    const int result = static_cast<int>(std::clamp(delay, 1.0, static_cast<double>(maxDelayMs_)));

    // Halving the cap first keeps the doubling clear of int overflow.
    baseMs_ = baseMs_ > maxDelayMs_ / 2 ? maxDelayMs_ : baseMs_ * 2;
    if (attempts_ < std::numeric_limits<int>::max())
        ++attempts_;
    return result;
}

void CReconnectSchedule::Reset()
{
    baseMs_ = firstDelayMs_;
    attempts_ = 0;
}

bool CReconnectSchedule::IsNetworkFailure(int errorCode)
{
    switch (errorCode) {
    case ErrConnectFailed:
    case ErrReceiveFailed:
    case ErrSendFailed:
    case ErrUnexpectedClose:
    case ErrWebServerTimeout:
    case ErrChatServerTimeout:
    case ErrProxyTimeout:
        return true;
    default:
        return false;
    }
}

bool CReconnectSchedule::ShouldReconnect(int errorCode, bool wasLoggedIn) const
{
    return IsNetworkFailure(errorCode) && (wasLoggedIn || IsRetrying());
}
