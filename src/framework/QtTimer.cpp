#include "framework/QtTimer.h"

#include <QTimer>

QtTimer::QtTimer(std::function<void()> onTimeout)
    : onTimeout_(std::move(onTimeout)), timer_(std::make_unique<QTimer>())
{
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        const auto firing = std::make_shared<bool>(true);
        firing_ = firing;
        // A copy: the callback may destroy this object, and with it onTimeout_.
        const std::function<void()> callback = onTimeout_;
        callback();
        if (*firing)
            firing_.reset();
    });
}

QtTimer::~QtTimer()
{
    if (!firing_)
        return;  // the QTimer goes with this object
    // Inside the callback: the QTimer is still emitting its signal.
    *firing_ = false;
    QObject::disconnect(timer_.get(), nullptr, nullptr, nullptr);
    timer_->stop();
    timer_.release()->deleteLater();
}

void QtTimer::Start(int milliseconds)
{
    timer_->start(milliseconds);
}

void QtTimer::Stop()
{
    timer_->stop();
}

std::unique_ptr<IPlatformTimer> QtTimerFactory::CreateTimer(std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(std::move(onTimeout));
}

void QtTimerFactory::Install()
{
    static QtTimerFactory factory;
    COneShotTimer::SetFactory(&factory);
}
