#include "AccountStore.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
constexpr int kMaxSessions = 5000;
constexpr int kMaxTickets = 5000;
constexpr qint64 kTicketLifetimeMs = 5 * 60 * 1000;
}  // namespace

AccountStore::AccountStore() {
  accounts_.insert(kDemoLogin, Account{kDemoLogin, kDemoPassword, {}});
}

void AccountStore::addAccountSpec(const QString& entry) {
  demoMode_ = false;
  Account a;
  a.login = entry.section(u':', 0, 0);
  a.password = entry.section(u':', 1, 1);
  const QString friends = entry.section(u':', 2);
  if (!friends.isEmpty()) a.friends = friends.split(u',', Qt::SkipEmptyParts);
  accounts_.insert(a.login, a);
}

std::optional<QString> AccountStore::logIn(const QString& login, const QString& password) {
  if (login.isEmpty() || password.isEmpty() || login == QLatin1String(kRefusedLogin)) return std::nullopt;
  auto it = accounts_.find(login);
  if (it == accounts_.end()) {
    if (!demoMode_) return std::nullopt;
    it = accounts_.insert(login, Account{login, password, {}});
  } else {
    // The client sends only the first 8 characters of the password.
    if (password != it->password && password != it->password.left(8)) return std::nullopt;
  }
  if (sessionOrder_.size() >= kMaxSessions) sessions_.remove(sessionOrder_.takeFirst());
  WebSession session;
  session.cookieValue = randomToken(12);
  session.login = login;
  sessions_.insert(session.cookieValue, session);
  sessionOrder_ << session.cookieValue;
  return session.cookieValue;
}

WebSession* AccountStore::sessionFromCookieHeader(const QString& header) {
  const QString prefix = QString::fromLatin1(kCookieName) + u'=';
  for (const QString& part : header.split(u';')) {
    const QString p = part.trimmed();
    if (!p.startsWith(prefix)) continue;
    auto it = sessions_.find(p.mid(prefix.size()));
    if (it != sessions_.end()) return &it.value();
  }
  return nullptr;
}

QString AccountStore::issueTicket(WebSession& session) {
  expireTickets();
  if (tickets_.size() >= kMaxTickets) tickets_.clear();
  Ticket t;
  t.value = randomToken(8);
  t.cookieValue = session.cookieValue;
  t.login = session.login;
  t.alias = session.alias;
  t.expiresMs = QDateTime::currentMSecsSinceEpoch() + kTicketLifetimeMs;
  tickets_.insert(t.value, t);
  return t.value;
}

std::optional<Ticket> AccountStore::takeTicket(const QString& value) {
  expireTickets();
  auto it = tickets_.find(value);
  if (it == tickets_.end()) return std::nullopt;
  Ticket t = it.value();
  tickets_.erase(it);
  // The ticket is bound to its session: a session that is gone voids it.
  if (!sessions_.contains(t.cookieValue)) return std::nullopt;
  return t;
}

const Account* AccountStore::account(const QString& login) const {
  auto it = accounts_.constFind(login);
  return it == accounts_.constEnd() ? nullptr : &it.value();
}

QStringList AccountStore::friendsOf(const QString& login) const {
  const Account* a = account(login);
  QStringList out = defaultFriends_;
  if (a)
    for (const QString& f : a->friends)
      if (!out.contains(f)) out << f;
  out.removeAll(login);
  return out;
}

bool AccountStore::addFriend(const QString& login, const QString& friendLogin) {
  auto it = accounts_.find(login);
  if (it == accounts_.end() || friendLogin.isEmpty() || friendLogin == login || it->friends.contains(friendLogin))
    return false;
  it->friends << friendLogin;
  return true;
}

QString AccountStore::randomToken(int bytes) {
  QString out;
  for (int i = 0; i < bytes; ++i)
    out += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, u'0').toUpper();
  return out;
}

void AccountStore::expireTickets() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  for (auto it = tickets_.begin(); it != tickets_.end();)
    it = it->expiresMs < now ? tickets_.erase(it) : std::next(it);
}
