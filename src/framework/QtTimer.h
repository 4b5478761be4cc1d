#pragma once

#include <functional>
#include <memory>

#include "net/OneShotTimer.h"

class QTimer;

// The platform half of the core's COneShotTimer on a single-shot QTimer, on
// the GUI thread. Destroyed from inside its own callback, it lets the QTimer
// finish the signal it is emitting and releases it afterwards.
class QtTimer final : public IPlatformTimer {
public:
    explicit QtTimer(std::function<void()> onTimeout);
    ~QtTimer() override;

    void Start(int milliseconds) override;
    void Stop() override;

private:
    std::function<void()> onTimeout_;
    std::unique_ptr<QTimer> timer_;
    // Set while the callback runs; the callback clears *firing_ when it
    // destroys this object, which must then leave the QTimer alone.
    std::shared_ptr<bool> firing_;
};

// The factory the application installs once at start-up, beside the socket
// one:  QtTimerFactory::Install();
class QtTimerFactory final : public ITimerFactory {
public:
    std::unique_ptr<IPlatformTimer> CreateTimer(std::function<void()> onTimeout) override;
    // Installs a process-wide instance as COneShotTimer's factory.
    static void Install();
};
