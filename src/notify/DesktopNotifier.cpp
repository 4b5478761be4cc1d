/*
 * Shows desktop notifications by calling the freedesktop Notify method asynchronously on a D-Bus
 * connection, and listens for its ActionInvoked and NotificationClosed signals. Notify finds the
 * key's Entry and decides whether to replace that key's current notification with a count or start
 * a new one, then hands the entry to Send. OnReply stores the id the service returns in both
 * entries_ and the reverse map keys_, and sends again if more messages came meanwhile. The two
 * slots turn ids back into keys through keys_, so the two maps must change together whenever an id
 * changes or an entry is dropped.
 */
#include "notify/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

}  // namespace

CDesktopNotifier::CDesktopNotifier(QObject* parent) : CDesktopNotifier(QDBusConnection::sessionBus(), parent) {}

CDesktopNotifier::CDesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    // Any sender: a service started later (or started again) is heard as
    // well, and there is no blocking look-up of the service's owner. Ids
    // that are not ours are ignored.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
}

CDesktopNotifier::~CDesktopNotifier() = default;

void CDesktopNotifier::SetHeld(bool held)
{
    // Only the switch from not held to held resets the count, so calling SetHeld(true) twice keeps
    // counting.
    if (held && !held_)
        heldCount_ = 0;
    held_ = held;
}

QString CDesktopNotifier::PlainText(const QString& text)
{
    QString plain;
    plain.reserve(std::min<qsizetype>(text.size(), kMaxTextChars));
    qsizetype chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is one character: it counts once toward the limit
        // and is copied as two code units.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (c.isSurrogate() && !pair)
            continue;  // not valid on the bus
        // The ellipsis takes the last slot, and only when more text follows. With a limit of 200,
        // a 200-character text is kept whole, while a 201-character text keeps 199 characters plus
        // the ellipsis.
        if (chars == kMaxTextChars - 1 && i + (pair ? 2 : 1) < text.size()) {
            plain += QChar(0x2026);
            break;
        }
        const char16_t u = c.unicode();
        // C0 controls other than newline and tab, and the range 0x7F to 0x9F, become spaces.
        plain += (u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u < 0xA0) ? QChar(u' ') : c;
        if (pair)
            plain += text[++i];
        ++chars;
    }
    return plain;
}

QString CDesktopNotifier::BodyText(const QString& text)
{
    // A service that reads markup would take the text for it: show it as typed.
    QString escaped;
    for (const QChar c : PlainText(text)) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void CDesktopNotifier::Notify(const QString& key, const QString& summary, const QString& body)
{
    if (!enabled_)
        return;
    if (held_) {
        ++heldCount_;
        return;
    }
    if (!bus_.isConnected())
        return;

    Entry& entry = entries_[key];
    // A key groups while a call is under way, or while its shown notification is younger than the
    // window. With a window of 0, grouping happens only while a call is in flight.
    const bool grouped = entry.inFlight || (entry.id != 0 && entry.shown.isValid() && groupWindowMs_ > 0 &&
                                            !entry.shown.hasExpired(groupWindowMs_));
    entry.count = grouped ? entry.count + 1 : 1;
    // Outside a group the old id is forgotten and 0 is sent, so the service makes a new
    // notification instead of replacing the old one.
    if (!grouped && entry.id != 0) {
        keys_.remove(entry.id);
        entry.id = 0;
    }
    entry.summary = PlainText(summary);
    entry.body = BodyText(body);
    // While a call is in flight only the latest texts and the count are kept; OnReply sends them
    // once the id is known.
    if (entry.inFlight) {
        entry.dirty = true;
        return;
    }
    Send(key, entry);
}

void CDesktopNotifier::Send(const QString& key, Entry& entry)
{
    QString body = entry.body;
    // For example, a third message within the window shows the count line above the escaped body.
    if (entry.count > 1)
        body = tr("%1 nouveaux messages").arg(entry.count) + u'\n' + body;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Arguments go in the order of the Notify method: application name, id to replace (0 for a new
    // one), icon, summary, body, actions as id and label pairs, hints, then -1 for the service's
    // default timeout.
    call << QStringLiteral("VuroClient3") << entry.id << QStringLiteral("internet-group-chat") << entry.summary
         << body << QStringList{kDefaultAction, QStringLiteral("Afficher")}
         << QVariantMap{{QStringLiteral("category"), QStringLiteral("im.received")}} << -1;
    entry.inFlight = true;
    entry.dirty = false;
    ++callsUnderWay_;
    // The watcher is a child of the notifier, so it goes away with the notifier. The lambda keeps
    // its own copy of the key.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher* w) { OnReply(key, w); });
}

void CDesktopNotifier::OnReply(const QString& key, QDBusPendingCallWatcher* watcher)
{
    // deleteLater is used here because the watcher is the object whose signal is being handled.
    watcher->deleteLater();
    --callsUnderWay_;
    auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    Entry& entry = it.value();
    entry.inFlight = false;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        // No service, or one that refuses: nothing is shown, quietly.
        entries_.erase(it);
        return;
    }
    // The service may answer with an id other than the one it was asked to replace; the old id's
    // mapping is dropped so that a later close of it leaves this entry alone.
    if (entry.id != 0 && entry.id != reply.value())
        keys_.remove(entry.id);
    entry.id = reply.value();
    entry.shown.start();
    keys_.insert(entry.id, key);
    if (entry.dirty)
        Send(key, entry);
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& action)
{
    const auto it = keys_.constFind(id);
    if (it != keys_.constEnd() && action == kDefaultAction)
        emit activated(it.value());
}

void CDesktopNotifier::OnNotificationClosed(uint id, uint /*reason*/)
{
    // take removes the mapping, and an id that is not ours yields a null string.
    const QString key = keys_.take(id);
    if (key.isNull())
        return;
    auto it = entries_.find(key);
    // The id check ignores the close of an id that the entry has since replaced.
    if (it == entries_.end() || it->id != id)
        return;
    if (it->inFlight)
        it->id = 0;  // the call under way makes a new one
    else
        entries_.erase(it);
}
