/*
 * Turns private messages, room mentions and dialogue requests into desktop notifications and an
 * unread count. Each event goes through Raise. Raise finds the window's document through the frame
 * and skips the event when that window is already in front. Otherwise it adds to the unread count
 * of an entry kept under a text key and passes the key to the notifier. Refresh drops entries
 * whose document is gone or closed, zeroes the ones that have been seen, and emits unreadChanged
 * when the total moves. While holding, Raise also tallies what arrives; letting go sends one
 * summing-up whose key leads Activate back to the first held window.
 */
#include "app/NotificationCentre.h"

#include "app/ChatFrame.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "notify/DesktopNotifier.h"

using framework::ChatOptions;

namespace {

// Names in the summing-up's body; past them, only counted.
constexpr qsizetype kHeldNamesShown = 12;

} // namespace

// The centre is a child of the frame and the notifier a child of the centre, so Qt deletes each
// with its parent.
CNotificationCentre::CNotificationCentre(CChatFrame& frame)
    : QObject(&frame)
    , m_frame(frame)
    , m_notifier(new CDesktopNotifier(this))
{
    // A click on a notification comes back with the key it was raised under; Activate turns that
    // key into a window.
    connect(m_notifier, &CDesktopNotifier::activated, this, &CNotificationCentre::Activate);
}

CNotificationCentre::~CNotificationCentre() = default;

void CNotificationCentre::OnPrivateMessage(const ChatUser& sender, const std::string& text, int connectionId)
{
    // A dialogue is named by its connection and the partner's key, so two partners on one
    // connection count apart.
    const Window window{connectionId, sender.key};
    const QString pseudo = framework::FromCp1252(sender.pseudo);
    Raise(window, QStringLiteral("%1 (PV)").arg(pseudo), pseudo, text);
}

void CNotificationCentre::OnRoomMessage(const ChatUser& sender, const std::string& text, int connectionId)
{
    // The room decides what a mention is; its last line tells.
    const CVuroSalonDoc* room = m_frame.FindRoom(connectionId);
    // The event is kept only when the room exists, the sender is not ignored, and the room's last
    // line is a mention written by this same sender; anything else raises nothing.
    if (!room || room->IsIgnored(sender) || room->Lines().empty() || !room->Lines().back().mention ||
        room->Lines().back().senderKey != sender.key)
        return;
    const QString where = QStringLiteral("%1 dans %2").arg(framework::FromCp1252(sender.pseudo), room->GetTitle());
    // A room's entry has an empty partner key, so every mention in one room shares the same key
    // and the same unread count.
    Raise(Window{connectionId, {}}, where, where, text);
}

void CNotificationCentre::OnDialogueRequest(const ChatUser& sender, const std::string& text, int connectionId)
{
    const QString pseudo = framework::FromCp1252(sender.pseudo);
    Window window{connectionId, sender.key};
    // The request flag makes DocumentOf look up the connection's room rather than a dialogue, and
    // gives the key a "req" prefix instead of "pv".
    window.request = true;
    Raise(window, QStringLiteral("%1 souhaite dialoguer").arg(pseudo), pseudo, text);
}

void CNotificationCentre::Raise(const Window& window, const QString& summary, const QString& who,
                                const std::string& text)
{
    const framework::Document* document = DocumentOf(window);
    // A window that is gone, or already in front of the user, gets neither an unread mark nor a
    // notification.
    if (!document || IsInFront(document))
        return;
    // The key names the window: the connection and, for a dialogue, the
    // partner (keys from the server are free text, hence the length prefix).
    const QString key = window.partnerKey.empty()
                            ? QStringLiteral("room:%1").arg(window.connectionId)
                            : QStringLiteral("%1:%2:%3")
                                  .arg(window.request ? QStringLiteral("req") : QStringLiteral("pv"))
                                  .arg(window.connectionId)
                                  .arg(QString::fromLatin1(QByteArray::fromStdString(window.partnerKey).toHex()));
    // try_emplace keeps an existing entry, so a burst from one window adds to one count; the given
    // window is copied only the first time. Example: connection 3 and partner key "ab" give the
    // key "pv:3:6162".
    Window& entry = m_windows.try_emplace(key, window).first->second;
    ++entry.unread;
    // Refresh may zero the count again at once when the document is not marked modified, and it
    // emits unreadChanged only if the total moved.
    Refresh();
    // With notifications off, the unread count is still kept, but nothing is shown or held.
    if (!ChatOptions::Instance().Get(ChatOptions::NotificationsOption))
        return;
    if (m_holding) {
        // A request counts as a request, an entry with no partner key as a mention, and anything
        // else as a private message.
        ++(window.request ? m_heldRequests : window.partnerKey.empty() ? m_heldMentions : m_heldPrivate);
        // The body shows a line's worth; a flood of senders is only counted.
        if (m_heldNames.size() < kHeldNamesShown && !m_heldNames.contains(who))
            m_heldNames << who;
        // The first window that arrives while holding becomes the target of a click on the
        // summing-up.
        if (m_heldFirstKey.isEmpty())
            m_heldFirstKey = key;
    }
    // Held, the notifier only counts: nothing reaches the desktop.
    m_notifier->Notify(key, summary, framework::FromCp1252(text));
}

void CNotificationCentre::SetHolding(bool holding)
{
    // Setting the same state twice does nothing, so a repeated release cannot send a second, empty
    // summing-up.
    if (holding == m_holding)
        return;
    m_holding = holding;
    m_notifier->SetHeld(holding);
    if (!holding)
        ShowHeldSummary();
}

namespace {

// Example: a count of 3 with "message privé" and "messages privés" gives "3 messages privés".
QString Counted(int count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

// The parts always come in this order: private messages, then mentions, then requests. A kind
// whose count is zero is left out.
QString CNotificationCentre::HeldText() const
{
    QStringList parts;
    if (m_heldPrivate > 0)
        parts << Counted(m_heldPrivate, QStringLiteral("message privé"), QStringLiteral("messages privés"));
    if (m_heldMentions > 0)
        parts << Counted(m_heldMentions, QStringLiteral("mention"), QStringLiteral("mentions"));
    if (m_heldRequests > 0)
        parts << Counted(m_heldRequests, QStringLiteral("demande de dialogue"), QStringLiteral("demandes de dialogue"));
    return parts.join(QStringLiteral(", "));
}

void CNotificationCentre::ShowHeldSummary()
{
    // The text and the target are read before the tallies are cleared. The tallies are cleared
    // even when nothing is shown, so a later hold starts from zero.
    const QString counts = HeldText();
    const QString names = m_heldNames.join(QStringLiteral(", "));
    const QString target = m_heldFirstKey;
    m_heldPrivate = 0;
    m_heldMentions = 0;
    m_heldRequests = 0;
    m_heldNames.clear();
    m_heldFirstKey.clear();
    if (counts.isEmpty() || !ChatOptions::Instance().Get(ChatOptions::NotificationsOption))
        return;
    // A key of its own each time: a summing-up never counts as a second
    // message of an earlier one.
    const QString key = QStringLiteral("held:%1").arg(++m_summaries);
    // Activate looks the summing-up key up here to find the window it stands for.
    m_summaryTargets[key] = target;
    m_notifier->Notify(key, QStringLiteral("Pendant « Ne pas déranger » : %1").arg(counts),
                       names);
}

framework::Document* CNotificationCentre::DocumentOf(const Window& window) const
{
    // Room mentions and requests both live in the room; only a private message needs the dialogue
    // found by its partner key.
    if (window.partnerKey.empty() || window.request)
        return m_frame.FindRoom(window.connectionId);
    return m_frame.FindDialogue(window.connectionId, window.partnerKey);
}

bool CNotificationCentre::IsInFront(const framework::Document* document) const
{
    // In front means the frame is the active window and this document is the frame's active one; a
    // document that is active behind another program still counts as unseen.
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
            // erase returns the next iterator, so the loop goes on without skipping an entry.
            it = m_windows.erase(it);
            continue;
        }
        // A window is seen once its mark is gone or the user has it in front.
        if (!document->IsModified() || IsInFront(document))
            it->second.unread = 0;
        ++it;
    }
    const int count = UnreadCount();
    // The signal fires only when the total differs from the last one sent, so several refreshes
    // with no change stay silent.
    if (count != m_lastCount) {
        m_lastCount = count;
        emit unreadChanged(count);
    }
}

void CNotificationCentre::Activate(const QString& key)
{
    const auto summary = m_summaryTargets.find(key);
    // A summing-up key is first turned into the window key it stands for; any other key is looked
    // up as it is.
    const auto it = m_windows.find(summary == m_summaryTargets.end() ? key : summary->second);
    framework::Document* document = it == m_windows.end() ? nullptr : DocumentOf(it->second);
    // The frame is brought forward even when the window is gone, and a minimised frame is restored
    // before it is raised.
    if (m_frame.isMinimized())
        m_frame.showNormal();
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
    if (document)
        m_frame.ActivateWindow(document);
    // Refresh runs after the activation, so the window just brought to the front now counts as
    // seen.
    Refresh();
}
