#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// "Ne pas déranger": off, on until a time, or on until the user turns it
// off. Only the state and its clock: what is held while it is on is the
// listeners' business. The wall clock is used so that a machine put to sleep
// does not stretch the time. The state lives for the session only.
class CDoNotDisturb : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;
    // Asks to be woken (OnTimer) after that delay; a new request replaces
    // the last, a negative delay cancels it.
    using Schedule = std::function<void(std::chrono::milliseconds)>;

    enum class Mode { Off, Timed, UntilOff };

    explicit CDoNotDisturb(QObject* parent = nullptr);
    ~CDoNotDisturb() override;

    // Tests drive the time themselves.
    void SetClock(Now now) { m_now = std::move(now); }
    void SetSchedule(Schedule schedule) { m_schedule = std::move(schedule); }

    // On for that long from now; while already on, the new time replaces the old.
    void StartFor(std::chrono::minutes duration);
    void StartUntilOff();
    void Stop();
    // The shortcut: on until turned off when off, off when on.
    void Toggle();

    Mode GetMode() const { return m_mode; }
    bool IsOn() const { return m_mode != Mode::Off; }
    // The length last chosen while on with a time, else 0.
    std::chrono::minutes Chosen() const { return m_mode == Mode::Timed ? m_chosen : std::chrono::minutes(0); }
    std::chrono::seconds Remaining() const;
    // What the status bar shows: "29 min", "1 h 12 min", "jusqu'à
    // désactivation"; empty when off. Minutes begun count as whole ones.
    QString CountdownText() const;
    static QString DurationText(std::chrono::minutes minutes);

    // The scheduled wake-up: ends the time when it is over, else refreshes
    // the countdown.
    void OnTimer();

signals:
    // From off to on.
    void started();
    // From on to off, by time or by the user.
    void ended();
    // Anything the countdown shows moved.
    void changed();

private:
    void Begin(Mode mode, std::chrono::minutes duration);
    // The next wake-up: when the countdown's minute turns.
    void ScheduleNext();

    Now m_now;
    Schedule m_schedule;
    QTimer m_timer;
    Mode m_mode = Mode::Off;
    std::chrono::minutes m_chosen{0};
    Clock::time_point m_end;
};
