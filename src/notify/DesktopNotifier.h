#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Desktop notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Every call is
// asynchronous; without a bus or a service nothing is shown and nothing
// complains. Notifications are grouped by a key (a window, a sender): while
// the last one of a key is still up, the next replaces it with a count.
class CDesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxTextChars = 200;
    static constexpr int kGroupWindowMs = 30000;

    // On the user's session bus.
    explicit CDesktopNotifier(QObject* parent = nullptr);
    // On a bus of the caller's (tests use a private one).
    explicit CDesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);
    ~CDesktopNotifier() override;

    // Summary and body are plain text; the body is shown as such even by a
    // service that reads markup, and both are cut to kMaxTextChars.
    void Notify(const QString& key, const QString& summary, const QString& body);

    // Off: Notify does nothing.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    // Held (do not disturb): Notify only counts what it would have shown.
    // Holding again starts the count at 0.
    void SetHeld(bool held);
    bool IsHeld() const { return held_; }
    int HeldCount() const { return heldCount_; }
    // How long after a key's last notification the next one replaces it
    // (unless the user closed it before); 0: never.
    void SetGroupWindow(int milliseconds) { groupWindowMs_ = milliseconds; }

    // Calls to the service whose answer has not come yet.
    int CallsUnderWay() const { return callsUnderWay_; }

    // Text as a notification body: cut, control characters blanked, and
    // &, <, > escaped.
    static QString BodyText(const QString& text);
    // Text cut to kMaxTextChars with "…", control characters blanked.
    static QString PlainText(const QString& text);

signals:
    // The user clicked a notification of key (its default action).
    void activated(const QString& key);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    // The notification of one key. While a call is under way its id is not
    // known yet: later messages only count, and the count is shown when the
    // answer comes.
    struct Entry {
        uint id = 0;
        int count = 0;
        bool inFlight = false;
        bool dirty = false;  // messages came while in flight
        QString summary;
        QString body;
        QElapsedTimer shown;
    };

    void Send(const QString& key, Entry& entry);
    void OnReply(const QString& key, QDBusPendingCallWatcher* watcher);

    QDBusConnection bus_;
    bool enabled_ = true;
    bool held_ = false;
    int heldCount_ = 0;
    int groupWindowMs_ = kGroupWindowMs;
    int callsUnderWay_ = 0;
    QHash<QString, Entry> entries_;
    QHash<uint, QString> keys_;  // notification id -> key
};
