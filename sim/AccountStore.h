#pragma once
// Accounts, web sessions (cookies) and one-time chat tickets (TempIDs).
#include <QHash>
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
  QStringList friends;  // logins whose presence this account sees
};

struct WebSession {
  QString cookieValue;
  QString login;
  bool validated = false;
  AliasChoice alias;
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

  AccountStore();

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

  const Account* account(const QString& login) const;
  QStringList friendsOf(const QString& login) const;
  bool addFriend(const QString& login, const QString& friendLogin);

 private:
  static QString randomToken(int bytes);
  void expireTickets();

  bool demoMode_ = true;
  QStringList defaultFriends_;
  QHash<QString, Account> accounts_;   // by login (case-sensitive)
  QHash<QString, WebSession> sessions_;  // by cookie value
  QStringList sessionOrder_;
  QHash<QString, Ticket> tickets_;
};
