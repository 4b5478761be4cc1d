#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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
    // A stranger's first line waits in the bar of that connection's room.
    void OnDialogueRequest(const ChatUser& sender, const std::string& text, int connectionId);

    // Private messages and mentions in windows not seen since.
    int UnreadCount() const;
    // Clears the count of the windows seen since and forgets the closed
    // ones; unreadChanged when the total moved.
    void Refresh();

    CDesktopNotifier& Notifier() { return *m_notifier; }

    // While holding ("Ne pas déranger") nothing is shown; what would have
    // been is counted, and letting go shows one notification that sums it up
    // (none when nothing came). The unread count goes on as usual.
    void SetHolding(bool holding);
    bool IsHolding() const { return m_holding; }
    // What the summing-up says: "3 messages privés, 1 mention"; empty when
    // nothing was held.
    QString HeldText() const;

signals:
    void unreadChanged(int count);

private:
    struct Window {
        int connectionId = 0;
        std::string partnerKey; // empty for a room
        int unread = 0;
        bool request = false; // a stranger's request (partnerKey) in the room's bar
    };

    framework::Document* DocumentOf(const Window& window) const;
    // Whether the user has that window in front of him now.
    bool IsInFront(const framework::Document* document) const;
    // who: the sender, or the sender and the room, as the summing-up names them.
    void Raise(const Window& window, const QString& summary, const QString& who, const std::string& text);
    void Activate(const QString& key);
    void ShowHeldSummary();

    CChatFrame& m_frame;
    CDesktopNotifier* m_notifier; // a child
    std::map<QString, Window> m_windows;
    int m_lastCount = 0;

    bool m_holding = false;
    int m_heldPrivate = 0;
    int m_heldMentions = 0;
    int m_heldRequests = 0;
    QStringList m_heldNames;          // who and where, in order of arrival, once each, the first few
    QString m_heldFirstKey;           // the window a click on the summing-up brings
    std::map<QString, QString> m_summaryTargets; // summing-up key -> window key
    int m_summaries = 0;
};
