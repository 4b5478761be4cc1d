/*
 * Keeps the do-not-disturb mode and, when timed, its end on the system clock, and emits started,
 * ended and changed as the state moves. Begin and Stop change the mode; ScheduleNext asks the
 * schedule callback for a wake-up at the countdown's next minute boundary, and OnTimer either ends
 * the timed mode or refreshes it. By default the schedule drives a single-shot QTimer.
 */
#include "app/DoNotDisturb.h"

using namespace std::chrono;

CDoNotDisturb::CDoNotDisturb(QObject* parent)
    : QObject(parent)
    , m_now(Clock::now)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CDoNotDisturb::OnTimer);
    // QTimer::start restarts a running timer, so each request replaces the previous one.
    m_schedule = [this](milliseconds delay) {
        if (delay < milliseconds(0))
            m_timer.stop();
        else
            m_timer.start(delay);
    };
}

CDoNotDisturb::~CDoNotDisturb() = default;

void CDoNotDisturb::StartFor(minutes duration)
{
    Begin(Mode::Timed, duration);
}

void CDoNotDisturb::StartUntilOff()
{
    Begin(Mode::UntilOff, minutes(0));
}

void CDoNotDisturb::Begin(Mode mode, minutes duration)
{
    const bool wasOn = IsOn();
    m_mode = mode;
    m_chosen = duration;
    // m_end is set in UntilOff mode too, but it is read only in Timed mode.
    m_end = m_now() + duration;
    ScheduleNext();
    if (!wasOn)
        emit started();
    emit changed();
}

void CDoNotDisturb::Stop()
{
    if (!IsOn())
        return;
    m_mode = Mode::Off;
    m_chosen = minutes(0);
    m_schedule(milliseconds(-1));
    emit ended();
    emit changed();
}

void CDoNotDisturb::Toggle()
{
    if (IsOn())
        Stop();
    else
        StartUntilOff();
}

seconds CDoNotDisturb::Remaining() const
{
    if (m_mode != Mode::Timed)
        return seconds(0);
    // Rounded up and never negative: 90.2 s left gives 91 s.
    return std::max(seconds(0), ceil<seconds>(m_end - m_now()));
}

QString CDoNotDisturb::DurationText(minutes duration)
{
    const long long total = duration.count();
    if (total < 60)
        return QStringLiteral("%1 min").arg(total);
    if (total % 60 == 0)
        return QStringLiteral("%1 h").arg(total / 60);
    return QStringLiteral("%1 h %2 min").arg(total / 60).arg(total % 60);
}

QString CDoNotDisturb::CountdownText() const
{
    switch (m_mode) {
    case Mode::Off:
        return {};
    case Mode::UntilOff:
        return QStringLiteral("jusqu'à désactivation");
    case Mode::Timed:
        break;
    }
    // Rounded up again to minutes: 61 s left shows as 2 min.
    return DurationText(ceil<minutes>(Remaining()));
}

void CDoNotDisturb::OnTimer()
{
    if (m_mode != Mode::Timed)
        return;
    // A wake-up that comes before the end only reschedules.
    if (m_now() >= m_end) {
        Stop();
        return;
    }
    ScheduleNext();
    emit changed();
}

void CDoNotDisturb::ScheduleNext()
{
    if (m_mode != Mode::Timed) {
        m_schedule(milliseconds(-1));
        return;
    }
    // Wake when the shown minute turns: at most one wake-up a minute.
    const milliseconds left = std::max(milliseconds(0), ceil<milliseconds>(m_end - m_now()));
    // With 29 min 20 s left the next wake-up is in 20 s; with exactly 29 min left, in one minute;
    // with 40 s left, at the end; with 0 left, at once, and OnTimer then stops.
    const milliseconds intoMinute = left % minutes(1);
    m_schedule(intoMinute == milliseconds(0) ? std::min<milliseconds>(left, minutes(1)) : intoMinute);
}
