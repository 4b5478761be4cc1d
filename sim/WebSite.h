#pragma once
// The web server's pages: the four login requests of the client and the
// small French pages that the client opens in the browser.
#include <QString>

#include "HttpRequest.h"

class AccountStore;
class ChatWorld;
struct WebSession;

class WebSite {
 public:
  WebSite(AccountStore& accounts, ChatWorld& world) : accounts_(accounts), world_(world) {}
  HttpResponse answer(const HttpRequest& request);

  static constexpr int kMaxPseudoLength = 20;
  // Empty when acceptable, otherwise the French reason.
  QString nicknameProblem(const QString& pseudo, const QString& login) const;

 private:
  HttpResponse login(const HttpRequest& r);
  HttpResponse chatPage(const HttpRequest& r);
  HttpResponse validate(const HttpRequest& r);
  HttpResponse ticket(const HttpRequest& r);
  HttpResponse friendsPage(const HttpRequest& r, bool adding);
  HttpResponse mailbox(const HttpRequest& r);
  HttpResponse compose(const HttpRequest& r);
  HttpResponse profile(const HttpRequest& r);
  HttpResponse aliasForm(const HttpRequest& r);
  HttpResponse home(const HttpRequest& r);
  WebSession* session(const HttpRequest& r);
  static HttpResponse page(const QString& title, const QString& bodyHtml, int status = 200,
                           const QByteArray& reason = "OK");
  static HttpResponse redirect();

  AccountStore& accounts_;
  ChatWorld& world_;
};
