#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <string>

class CChatFrame;
class CDesktopNotifier;
struct ChatUser;

namespace framework {
class Document;
}

// What reaches the user while the program is behind other windows: a
// desktop notification for a private message or a mention of the user in a
// window that is not in front, and the count of those not seen yet (the
// tray icon shows it). Each window is a key of its own, so a burst from one
// window is one notification, and clicking it brings that window forward.
class CNotificationCentre : public QObject {
    Q_OBJECT
public:
    explicit CNotificationCentre(CChatFrame& frame);
    ~CNotificationCentre() override;

    // A private message from the partner of that dialogue, the dialogue
    // already open (Windows-1252 text).
    void OnPrivateMessage(const ChatUser& sender, const std::string& text, int connectionId);
    // A room line just shown: notified when it names the user.
    void OnRoomMessage(const ChatUser& sender, const std::string& text, int connectionId);

    // Private messages and mentions in windows not seen since.
    int UnreadCount() const;
    // Clears the count of the windows seen since and forgets the closed
    // ones; unreadChanged when the total moved.
    void Refresh();

    CDesktopNotifier& Notifier() { return *m_notifier; }

signals:
    void unreadChanged(int count);

private:
    struct Window {
        int connectionId = 0;
        std::string partnerKey; // empty for a room
        int unread = 0;
    };

    framework::Document* DocumentOf(const Window& window) const;
    // Whether the user has that window in front of him now.
    bool IsInFront(const framework::Document* document) const;
    void Raise(const Window& window, const QString& summary, const std::string& text);
    void Activate(const QString& key);

    CChatFrame& m_frame;
    CDesktopNotifier* m_notifier; // a child
    std::map<QString, Window> m_windows;
    int m_lastCount = 0;
};
