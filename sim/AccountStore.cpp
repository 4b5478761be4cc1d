/*
 * Keeps accounts, cookie-named web sessions and one-time tickets, tied together by a per-login use
 * count in uses_. Each session, ticket and started chat connection adds one use through hold, and
 * each end calls release. When a login's count reaches zero, release erases its account only if it
 * was made up in demo mode. Most public entry points first call expire, a sweep limited to once
 * per 250 ms. Removing sessions drops their tickets first.
 */
#include "AccountStore.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
// takeTicket also checks this lifetime, so a ticket issued at t is refused after t + 300000 ms
// even between sweeps.
constexpr qint64 kTicketLifetimeMs = 5 * 60 * 1000;
constexpr qint64 kExpiryIntervalMs = 250;  // a sweep looks at every session and ticket

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

AccountStore::AccountStore(int sessionTimeoutSeconds) : sessionTimeoutMs_(qint64(sessionTimeoutSeconds) * 1000) {
  // The demo account is not madeUp, so release never erases it.
  accounts_.insert(kDemoLogin, Account{kDemoLogin, kDemoPassword, {}, false});
}

void AccountStore::addAccountSpec(const QString& entry) {
  // Unknown logins are refused at logIn once any spec has been added.
  demoMode_ = false;
  Account a;
  a.login = entry.section(u':', 0, 0);
  a.password = entry.section(u':', 1, 1);
  const QString friends = entry.section(u':', 2);
  // section(2) keeps everything after the second colon, so "a:b:c,d" gives the friends c and d.
  if (!friends.isEmpty()) a.friends = friends.split(u',', Qt::SkipEmptyParts);
  accounts_.insert(a.login, a);
}

std::optional<QString> AccountStore::logIn(const QString& login, const QString& password) {
  expire();
  if (login.isEmpty() || password.isEmpty() || login == QLatin1String(kRefusedLogin)) return std::nullopt;
  const auto it = accounts_.constFind(login);
  if (it == accounts_.constEnd()) {
    if (!demoMode_ || login.size() > kMaxLoginLength || password.size() > kMaxLoginLength) return std::nullopt;
  } else {
    // The client sends only the first 8 characters of the password.
    if (password != it->password && password != it->password.left(8)) return std::nullopt;
  }
  // If every session has a live chat connection, nothing is evicted and sessions_ grows past
  // kMaxSessions.
  if (sessions_.size() >= kMaxSessions) {
    // The least recently used session that no chat connection holds.
    const WebSession* oldest = nullptr;
    for (const WebSession& s : std::as_const(sessions_))
      if (s.chatConnections == 0 && (!oldest || s.lastUseMs < oldest->lastUseMs)) oldest = &s;
    if (oldest) removeSessions({oldest->cookieValue});  // may forget this very login's made-up account
  }
  // Inserting after the eviction re-creates a made-up account the eviction may have dropped. An
  // existing account keeps its stored password.
  if (!accounts_.contains(login)) accounts_.insert(login, Account{login, password, {}, true});
  WebSession session;
  session.cookieValue = randomToken(12);
  session.login = login;
  session.lastUseMs = nowMs();
  sessions_.insert(session.cookieValue, session);
  hold(login);
  return session.cookieValue;
}

WebSession* AccountStore::sessionFromCookieHeader(const QString& header) {
  expire();
  const QString prefix = QString::fromLatin1(kCookieName) + u'=';
  for (const QString& part : header.split(u';')) {
    const QString p = part.trimmed();
    if (!p.startsWith(prefix)) continue;
    // For "a=b; RZSID=x" this looks up "x". Unknown values are skipped, and the first known one
    // wins.
    auto it = sessions_.find(p.mid(prefix.size()));
    if (it == sessions_.end()) continue;
    it->lastUseMs = nowMs();
    return &it.value();
  }
  return nullptr;
}

QString AccountStore::issueTicket(WebSession& session) {
  // No sweep here: it could move the session out from under the reference.
  if (tickets_.size() >= kMaxTickets) {
    // Drops the ticket with the earliest expiry; removeTicket also releases that ticket's use of
    // its login.
    auto oldest = tickets_.begin();
    for (auto it = tickets_.begin(); it != tickets_.end(); ++it)
      if (it->expiresMs < oldest->expiresMs) oldest = it;
    removeTicket(oldest);
  }
  Ticket t;
  t.value = randomToken(8);
  t.cookieValue = session.cookieValue;
  t.login = session.login;
  t.alias = session.alias;
  t.expiresMs = nowMs() + kTicketLifetimeMs;
  tickets_.insert(t.value, t);
  hold(t.login);
  return t.value;
}

std::optional<Ticket> AccountStore::takeTicket(const QString& value) {
  expire();
  auto it = tickets_.find(value);
  if (it == tickets_.end()) return std::nullopt;
  const Ticket t = it.value();
  // The ticket is erased before the checks, so it is spent even when it is then refused.
  removeTicket(it);  // the session, if any, still holds the account
  // The ticket is bound to its session: a session that is gone voids it.
  if (t.expiresMs < nowMs() || !sessions_.contains(t.cookieValue)) return std::nullopt;
  return t;
}

void AccountStore::connectionStarted(const QString& cookieValue, const QString& login) {
  // The hold is taken even for an unknown session, so each connectionStarted must be paired with
  // one connectionEnded to balance uses_.
  hold(login);
  auto it = sessions_.find(cookieValue);
  if (it == sessions_.end()) return;
  ++it->chatConnections;
  it->lastUseMs = nowMs();
}

void AccountStore::connectionEnded(const QString& cookieValue, const QString& login) {
  auto it = sessions_.find(cookieValue);
  if (it != sessions_.end()) {
    --it->chatConnections;
    it->lastUseMs = nowMs();
  }
  release(login);
}

const Account* AccountStore::account(const QString& login) const {
  auto it = accounts_.constFind(login);
  return it == accounts_.constEnd() ? nullptr : &it.value();
}

QStringList AccountStore::friendsOf(const QString& login) const {
  const Account* a = account(login);
  // Default friends come first, then the account's own without duplicates, and the login itself is
  // removed. For defaults {a,b}, friends {b,me} and login me, the result is {a,b}.
  QStringList out = defaultFriends_;
  if (a)
    for (const QString& f : a->friends)
      if (!out.contains(f)) out << f;
  out.removeAll(login);
  return out;
}

bool AccountStore::addFriend(const QString& login, const QString& friendLogin) {
  auto it = accounts_.find(login);
  if (it == accounts_.end() || friendLogin.isEmpty() || friendLogin.size() > kMaxLoginLength ||
      friendLogin == login || it->friends.contains(friendLogin) || it->friends.size() >= kMaxFriends)
    return false;
  it->friends << friendLogin;
  return true;
}

AccountStore::Counts AccountStore::counts() {
  // Zeroing the last sweep time makes expire run whatever the interval.
  lastExpiryMs_ = 0;  // an exact answer
  expire();
  return {static_cast<int>(accounts_.size()), static_cast<int>(sessions_.size()), static_cast<int>(tickets_.size())};
}

QString AccountStore::randomToken(int bytes) {
  QString out;
  for (int i = 0; i < bytes; ++i)
    out += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, u'0').toUpper();
  return out;
}

void AccountStore::expire() {
  const qint64 now = nowMs();
  if (now - lastExpiryMs_ < kExpiryIntervalMs) return;
  lastExpiryMs_ = now;
  for (auto it = tickets_.begin(); it != tickets_.end();) it = it->expiresMs < now ? removeTicket(it) : std::next(it);
  QSet<QString> idle;
  for (const WebSession& s : std::as_const(sessions_))
    if (s.chatConnections == 0 && now - s.lastUseMs > sessionTimeoutMs_) idle << s.cookieValue;
  if (!idle.isEmpty()) removeSessions(idle);
}

void AccountStore::removeSessions(const QSet<QString>& cookieValues) {
  // Their tickets are void now: they go first, while the sessions still hold the accounts.
  for (auto it = tickets_.begin(); it != tickets_.end();)
    it = cookieValues.contains(it->cookieValue) ? removeTicket(it) : std::next(it);
  for (const QString& cookieValue : cookieValues) {
    const auto found = sessions_.constFind(cookieValue);
    if (found == sessions_.constEnd()) continue;
    const QString login = found->login;
    // The login is copied before the erase because found points into the erased entry.
    sessions_.erase(found);
    release(login);
  }
}

QHash<QString, Ticket>::iterator AccountStore::removeTicket(QHash<QString, Ticket>::iterator it) {
  const QString login = it->login;
  it = tickets_.erase(it);
  release(login);
  return it;
}

void AccountStore::release(const QString& login) {
  auto use = uses_.find(login);
  // An unknown login is ignored. Otherwise the count is decremented, and the entry is erased at
  // zero.
  if (use == uses_.end() || --use.value() > 0) return;
  uses_.erase(use);
  auto account = accounts_.find(login);
  if (account != accounts_.end() && account->madeUp) accounts_.erase(account);
}
