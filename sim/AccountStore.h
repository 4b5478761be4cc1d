#pragma once
// Accounts, web sessions (cookies) and one-time chat tickets (TempIDs).
// Bounded: a demo-mode account made up for an unknown login lives only as
// long as a web session, a ticket or a chat connection of it; sessions end
// when unused for a while (never while one of their chat connections lives).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

struct AliasChoice {
  QString pseudo;
  int age = 0;
  int sex = -1;  // 0 woman, 1 man, -1 not stated (the form sends g = 1 - sex)
  QString town;
  QString friendsMessage;
  bool invisible = false;
};

struct Account {
  QString login;
  QString password;
  QStringList friends;     // logins whose presence this account sees
  bool madeUp = false;     // demo mode: created by its first login, forgotten when unused
};

struct WebSession {
  QString cookieValue;
  QString login;
  bool validated = false;
  AliasChoice alias;
  qint64 lastUseMs = 0;
  int chatConnections = 0;  // the session lasts while any of them does
};

struct Ticket {
  QString value;
  QString cookieValue;
  QString login;
  AliasChoice alias;
  qint64 expiresMs = 0;
};

class AccountStore {
 public:
  static constexpr const char* kCookieName = "RZSID";
  static constexpr const char* kRefusedLogin = "refus";
  static constexpr const char* kDemoLogin = "demo";
  static constexpr const char* kDemoPassword = "demo";
  static constexpr int kMaxSessions = 5000;
  static constexpr int kMaxTickets = 5000;
  static constexpr int kMaxFriends = 200;
  static constexpr int kMaxLoginLength = 64;  // logins and passwords of made-up accounts, friends' logins

  explicit AccountStore(int sessionTimeoutSeconds = 1800);

  // "login:password[:friend1,friend2]"; the first one switches off demo mode.
  void addAccountSpec(const QString& entry);
  void setDefaultFriends(const QStringList& logins) { defaultFriends_ = logins; }
  bool demoMode() const { return demoMode_; }

  // Checks a login; on success returns the new session's cookie value.
  std::optional<QString> logIn(const QString& login, const QString& password);
  // The session named by a Cookie header value ("a=b; RZSID=x"), or none.
  WebSession* sessionFromCookieHeader(const QString& header);
  QString issueTicket(WebSession& session);
  std::optional<Ticket> takeTicket(const QString& value);  // one-time

  // A chat connection logged in with a ticket of that session, and its end.
  void connectionStarted(const QString& cookieValue, const QString& login);
  void connectionEnded(const QString& cookieValue, const QString& login);

  const Account* account(const QString& login) const;
  QStringList friendsOf(const QString& login) const;
  bool addFriend(const QString& login, const QString& friendLogin);

  struct Counts {
    int accounts = 0, sessions = 0, tickets = 0;
  };
  Counts counts();  // after dropping what has expired

 private:
  static QString randomToken(int bytes);
  void expire();
  void removeSessions(const QSet<QString>& cookieValues);
  QHash<QString, Ticket>::iterator removeTicket(QHash<QString, Ticket>::iterator it);
  void hold(const QString& login) { ++uses_[login]; }
  void release(const QString& login);

  qint64 sessionTimeoutMs_;
  qint64 lastExpiryMs_ = 0;
  bool demoMode_ = true;
  QStringList defaultFriends_;
  QHash<QString, Account> accounts_;     // by login (case-sensitive)
  QHash<QString, WebSession> sessions_;  // by cookie value
  QHash<QString, Ticket> tickets_;
  QHash<QString, int> uses_;             // sessions + tickets + chat connections, by login
};
