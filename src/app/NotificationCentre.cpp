#include "app/NotificationCentre.h"

#include "app/ChatFrame.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "notify/DesktopNotifier.h"

using framework::ChatOptions;

CNotificationCentre::CNotificationCentre(CChatFrame& frame)
    : QObject(&frame)
    , m_frame(frame)
    , m_notifier(new CDesktopNotifier(this))
{
    connect(m_notifier, &CDesktopNotifier::activated, this, &CNotificationCentre::Activate);
}

CNotificationCentre::~CNotificationCentre() = default;

void CNotificationCentre::OnPrivateMessage(const ChatUser& sender, const std::string& text, int connectionId)
{
    const Window window{connectionId, sender.key};
    Raise(window, QStringLiteral("%1 (PV)").arg(framework::FromCp1252(sender.pseudo)), text);
}

void CNotificationCentre::OnRoomMessage(const ChatUser& sender, const std::string& text, int connectionId)
{
    // The room decides what a mention is; its last line tells.
    const CVuroSalonDoc* room = m_frame.FindRoom(connectionId);
    if (!room || room->IsIgnored(sender) || room->Lines().empty() || !room->Lines().back().mention ||
        room->Lines().back().senderKey != sender.key)
        return;
    Raise(Window{connectionId, {}},
          QStringLiteral("%1 dans %2").arg(framework::FromCp1252(sender.pseudo), room->GetTitle()), text);
}

void CNotificationCentre::Raise(const Window& window, const QString& summary, const std::string& text)
{
    const framework::Document* document = DocumentOf(window);
    if (!document || IsInFront(document))
        return;
    // The key names the window: the connection and, for a dialogue, the
    // partner (keys from the server are free text, hence the length prefix).
    const QString key = window.partnerKey.empty()
                            ? QStringLiteral("room:%1").arg(window.connectionId)
                            : QStringLiteral("pv:%1:%2").arg(window.connectionId).arg(
                                  QString::fromLatin1(QByteArray::fromStdString(window.partnerKey).toHex()));
    Window& entry = m_windows.try_emplace(key, window).first->second;
    ++entry.unread;
    Refresh();
    if (ChatOptions::Instance().Get(ChatOptions::NotificationsOption))
        m_notifier->Notify(key, summary, framework::FromCp1252(text));
}

framework::Document* CNotificationCentre::DocumentOf(const Window& window) const
{
    if (window.partnerKey.empty())
        return m_frame.FindRoom(window.connectionId);
    return m_frame.FindDialogue(window.connectionId, window.partnerKey);
}

bool CNotificationCentre::IsInFront(const framework::Document* document) const
{
    return m_frame.isActiveWindow() && m_frame.GetActiveDocument() == document;
}

int CNotificationCentre::UnreadCount() const
{
    int count = 0;
    for (const auto& [key, window] : m_windows)
        count += window.unread;
    return count;
}

void CNotificationCentre::Refresh()
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        const framework::Document* document = DocumentOf(it->second);
        if (!document || document->IsClosed()) {
            it = m_windows.erase(it);
            continue;
        }
        // A window is seen once its mark is gone or the user has it in front.
        if (!document->IsModified() || IsInFront(document))
            it->second.unread = 0;
        ++it;
    }
    const int count = UnreadCount();
    if (count != m_lastCount) {
        m_lastCount = count;
        emit unreadChanged(count);
    }
}

void CNotificationCentre::Activate(const QString& key)
{
    const auto it = m_windows.find(key);
    framework::Document* document = it == m_windows.end() ? nullptr : DocumentOf(it->second);
    if (m_frame.isMinimized())
        m_frame.showNormal();
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
    if (document)
        m_frame.ActivateWindow(document);
    Refresh();
}
