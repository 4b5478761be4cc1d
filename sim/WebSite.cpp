/*
 * Answers each parsed web request with a generated HTML page: answer() routes by path to one
 * handler, and most handlers first look up the caller's web session from the Cookie header. The
 * login steps run in order: a POST of login and password sets the session cookie, the pseudo form
 * validates an alias into the session, and the ticket page issues a chat ticket only for a
 * validated session. Other pages read the account store and the chat world to show friends,
 * profiles and counts.
 */
#include "WebSite.h"

#include "AccountStore.h"
#include "ChatWorld.h"
#include "Presence.h"
#include "Room.h"
#include "Wire.h"

namespace {
QString esc(const QString& text) { return text.toHtmlEscaped(); }

// Sex 0 is shown as female, 1 as male, and any other value as not given.
QString sexWord(int sex) {
  return sex == 0 ? QStringLiteral("Femme") : sex == 1 ? QStringLiteral("Homme") : QStringLiteral("Non précisé");
}
}  // namespace

// Wraps a body in the shared layout; the title is escaped and used twice, while bodyHtml goes in
// raw, so callers escape what they insert.
HttpResponse WebSite::page(const QString& title, const QString& bodyHtml, int status, const QByteArray& reason) {
  HttpResponse r;
  r.status = status;
  r.reason = reason;
  r.body = QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"fr\">\n<head><meta charset=\"utf-8\"><title>%1 - Razovevo</title></head>\n"
               "<body style=\"font-family: sans-serif; background: #f4f7ff\">\n"
               "<h1 style=\"color: #1d3f8f\">Razovevo</h1>\n<h2>%1</h2>\n%2\n"
               "<hr><p><small>Service simulé (razovevo-sim) pour VuroClient3.</small></p>\n</body>\n</html>\n")
               .arg(esc(title), bodyHtml)
               .toUtf8();
  return r;
}

// Sends callers without a session back to / with a 302, still carrying a readable page.
HttpResponse WebSite::redirect() {
  HttpResponse r = page(QStringLiteral("Session expirée"),
                        QStringLiteral("<p>Votre session a expiré : reconnectez-vous.</p>"), 302, "Found");
  r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/")));
  return r;
}

WebSession* WebSite::session(const HttpRequest& r) {
  // Every caller treats a null result as no session.
  return accounts_.sessionFromCookieHeader(QString::fromLatin1(r.header("cookie")));
}

HttpResponse WebSite::answer(const HttpRequest& r) {
  const QByteArray& path = r.path;
  if (path == "/scripts/baltop") return login(r);
  if (path == "/Bin/VuroClub/Chat/chat.jsp") return chatPage(r);
  if (path == "/Bin/VuroClub/Chat/valideChat.jsp") return validate(r);
  if (path == "/a.jsp") return ticket(r);
  // addBuddy is matched anywhere in the path, and before the buddies prefix; the remaining paths
  // need an exact match.
  if (path.contains("/VuroPotes/addBuddy.jsp")) return friendsPage(r, true);
  if (path.startsWith("/Bin/VuroClub/VuroPotes/buddies.jsp")) return friendsPage(r, false);
  if (path == "/cgi-bin/contenu") return mailbox(r);
  if (path == "/cgi-bin/Compose") return compose(r);
  if (path == "/scripts/profil") return profile(r);
  if (path == "/Bin/Outils/Alias/FormulaireAjoutAlias.jsp") return aliasForm(r);
  if (path == "/" || path == "/index.html") return home(r);
  return page(QStringLiteral("Page introuvable"), QStringLiteral("<p>Cette page n'existe pas.</p>"), 404,
              "Not Found");
}

// ------------------------------------------------------------ the four login requests

HttpResponse WebSite::login(const HttpRequest& r) {
  // Any method but POST gets the login form; the refused page after a bad login is still status
  // 200.
  if (r.method != "POST")
    return page(QStringLiteral("Connexion"),
                QStringLiteral("<form method=\"post\" action=\"/scripts/baltop\">"
                               "<p>Login : <input name=\"LOGIN1\"> Mot de passe : <input type=\"password\" "
                               "name=\"PASSWORD1\"> <input type=\"submit\" name=\"Enter\" value=\" Entrer \"></p>"
                               "</form>"));
  const QString login = r.formValue("LOGIN1");
  const std::optional<QString> cookie = accounts_.logIn(login, r.formValue("PASSWORD1"));
  if (!cookie)
    return page(QStringLiteral("Connexion refusée"),
                QStringLiteral("<p>Login ou mot de passe incorrect. Veuillez réessayer.</p>"));
  HttpResponse ok = page(QStringLiteral("Bienvenue"),
                         QStringLiteral("<p>Bonjour %1, vous êtes connecté(e) à Razovevo.</p>"
                                        "<p><a href=\"/cgi-bin/contenu?FOLDER=1\">Ma boîte aux lettres</a></p>")
                             .arg(esc(login)));
  // The cookie from logIn is sent as Latin-1 under AccountStore::kCookieName, valid for the whole
  // site.
  ok.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray(AccountStore::kCookieName) + "=" + cookie->toLatin1() + "; path=/"));
  return ok;
}

HttpResponse WebSite::chatPage(const HttpRequest& r) {
  WebSession* s = session(r);
  if (!s) return redirect();
  return page(QStringLiteral("Le chat"),
              QStringLiteral("<p>Bonjour %1 ! Choisissez votre pseudo et entrez dans le salon France.</p>"
                             "<form method=\"post\" action=\"/Bin/VuroClub/Chat/valideChat.jsp\">"
                             "<p>Pseudo : <input name=\"nickname\"> Âge : <input name=\"a\" size=\"3\"> "
                             "Ville : <input name=\"c\"></p></form>")
                  .arg(esc(s->login)));
}

// Returns an empty string when the pseudo is acceptable, else the first problem met: empty, longer
// than kMaxPseudoLength, a control character or one of # : < > & =, reserved, or used by another
// login.
QString WebSite::nicknameProblem(const QString& pseudo, const QString& login) const {
  if (pseudo.isEmpty()) return QStringLiteral("Vous devez choisir un pseudo.");
  if (pseudo.size() > kMaxPseudoLength) return QStringLiteral("Ce pseudo est trop long.");
  for (QChar c : pseudo)
    if (c.unicode() < 0x20 || c == u'#' || c == u':' || c == u'<' || c == u'>' || c == u'&' || c == u'=')
      return QStringLiteral("Ce pseudo contient un caractère interdit.");
  if (world_.isReservedPseudo(pseudo)) return QStringLiteral("Ce pseudo est réservé.");
  if (world_.pseudoTakenByOther(pseudo, login)) return QStringLiteral("Ce pseudo est déjà utilisé.");
  return {};
}

HttpResponse WebSite::validate(const HttpRequest& r) {
  WebSession* s = session(r);
  if (!s) return redirect();
  const QString pseudo = r.formValue("nickname").trimmed();
  const QString problem = nicknameProblem(pseudo, s->login);
  if (!problem.isEmpty()) {
    // A refused pseudo clears an earlier validation too, so the ticket page then refuses.
    s->validated = false;
    return page(QStringLiteral("Pseudo refusé"), QStringLiteral("<p>%1</p>").arg(esc(problem)), 403, "Forbidden");
  }
  AliasChoice alias;
  alias.pseudo = pseudo;
  // Age is clamped to 0..150, so 200 becomes 150.
  alias.age = qBound(0, Wire::toInt(r.formValue("a")), 150);
  const QString g = r.formValue("g");
  // g 0 gives sex 1 and g 1 gives sex 0; anything else, or no g, leaves -1.
  alias.sex = g == "0" ? 1 : g == "1" ? 0 : -1;  // the form sends g = 1 - sex
  // Town and friends message are cleaned by Wire::clean and cut to 40 and 200 characters.
  alias.town = Wire::clean(r.formValue("c")).left(40);
  alias.friendsMessage = Wire::clean(r.formValue("status")).left(200);
  // Only the exact value 1 makes the alias invisible.
  alias.invisible = r.formValue("invisible") == "1";
  s->alias = alias;
  s->validated = true;
  return page(QStringLiteral("Pseudo accepté"),
              QStringLiteral("<p>Votre pseudo %1 est validé. Bon chat !</p>").arg(esc(pseudo)));
}

HttpResponse WebSite::ticket(const HttpRequest& r) {
  WebSession* s = session(r);
  if (!s) return redirect();
  if (!s->validated)
    return page(QStringLiteral("Le chat"), QStringLiteral("<p>Vous devez d'abord choisir un pseudo.</p>"));
  // The ticket goes into the tempid parameter of the applet page.
  const QString ticket = accounts_.issueTicket(*s);
  return page(QStringLiteral("Le chat"),
              QStringLiteral("<applet code=\"VuroChat.class\" width=\"800\" height=\"600\">\n"
                             "<param name=\"room0\" value=\"France\">\n"
                             "<param name=\"tempid\" value=\"%1\">\n"
                             "</applet>")
                  .arg(ticket));
}

// ------------------------------------------------------------ web pages

HttpResponse WebSite::friendsPage(const HttpRequest& r, bool adding) {
  WebSession* s = session(r);
  // Without a session this answers with a 200 explanation page instead of redirecting.
  if (!s)
    return page(QStringLiteral("Mes ami(e)s"),
                QStringLiteral("<p>Connectez-vous avec VuroClient3 pour voir vos ami(e)s "
                               "(ce navigateur n'a pas reçu le cookie de session).</p>"));
  QString body;
  if (adding) {
    const QString target = r.queryValue("Login");
    // Only a friend the store accepts is announced to the chat world.
    if (accounts_.addFriend(s->login, target)) {
      world_.friendAdded(s->login, target);
      body += QStringLiteral("<p>%1 a été ajouté(e) à vos ami(e)s.</p>").arg(esc(target));
    } else {
      body += QStringLiteral("<p>%1 n'a pas pu être ajouté(e).</p>").arg(esc(target));
    }
  }
  body += QStringLiteral("<ul>");
  for (const QString& f : accounts_.friendsOf(s->login)) {
    QString where = QStringLiteral("hors ligne");
    // Every presence is scanned for each friend; a visible one with that login shows its pseudo,
    // the last match winning, and invisible ones leave the friend shown offline.
    for (Presence* p : world_.presences())
      if (p->login == f && !p->invisible) where = QStringLiteral("en ligne en tant que %1").arg(esc(p->pseudo));
    body += QStringLiteral("<li>%1 : %2</li>").arg(esc(f), where);
  }
  body += QStringLiteral("</ul>");
  return page(QStringLiteral("Mes ami(e)s"), body);
}

HttpResponse WebSite::mailbox(const HttpRequest& r) {
  WebSession* s = session(r);
  // Shows a fixed mailbox, with or without a session.
  const QString who = s ? esc(s->login) : QStringLiteral("visiteur");
  return page(QStringLiteral("Ma boîte aux lettres"),
              QStringLiteral("<p>Bonjour %1, vous avez 2 messages.</p><ul>"
                             "<li>L'équipe Razovevo : Bienvenue sur votre messagerie !</li>"
                             "<li>Mélodie : On se retrouve sur le chat ce soir ?</li></ul>")
                  .arg(who));
}

// Fills the To field with the escaped REPLYTO query value.
HttpResponse WebSite::compose(const HttpRequest& r) {
  return page(QStringLiteral("Écrire un message"),
              QStringLiteral("<form><p>À : <input name=\"to\" value=\"%1\"></p><p>Objet : <input name=\"subject\">"
                             "</p><p><textarea rows=\"8\" cols=\"60\"></textarea></p>"
                             "<p><input type=\"button\" value=\"Envoyer\"></p></form>")
                  .arg(esc(r.queryValue("REPLYTO"))));
}

HttpResponse WebSite::profile(const HttpRequest& r) {
  // The LOGIN query names the member; without it the session's own login is used, and without
  // either the target stays empty.
  QString target = r.queryValue("LOGIN");
  if (target.isEmpty())
    if (WebSession* s = session(r)) target = s->login;
  for (Presence* p : world_.presences()) {
    // A presence matches by pseudo, login or key; invisible ones are skipped and the first match
    // is shown.
    if (p->invisible || (p->pseudo != target && p->login != target && p->key != target)) continue;
    // The room is named only when it is not private.
    return page(QStringLiteral("Profil de %1").arg(p->pseudo),
                QStringLiteral("<ul><li>Âge : %1</li><li>Sexe : %2</li><li>Ville : %3</li><li>Salon : %4</li></ul>")
                    .arg(QString::number(p->age), sexWord(p->sex), esc(p->town),
                         p->room && p->room->kind != Room::Private ? esc(p->room->ref()) : QStringLiteral("aucun")));
  }
  // No visible match, including an empty target with no session, gives the not-connected page.
  return page(QStringLiteral("Profil de %1").arg(target),
              QStringLiteral("<p>Ce membre n'est pas connecté en ce moment.</p>"));
}

// A fixed form that does not read the request.
HttpResponse WebSite::aliasForm(const HttpRequest& r) {
  Q_UNUSED(r);
  return page(QStringLiteral("Gérer mes alias"),
              QStringLiteral("<form><p>Nouvel alias : <input name=\"alias\"> "
                             "<input type=\"button\" value=\"Ajouter\"></p></form>"
                             "<p>Vous pouvez avoir jusqu'à six alias.</p>"));
}

HttpResponse WebSite::home(const HttpRequest& r) {
  Q_UNUSED(r);
  int rooms = 0;
  // Counts public and permanent rooms, leaving private ones out; the people count is the size of
  // world_.presences().
  for (Room* room : world_.rooms())
    if (room->kind != Room::Private) ++rooms;
  return page(QStringLiteral("Accueil"),
              QStringLiteral("<p>Bienvenue sur Razovevo ! %1 personnes discutent en ce moment dans %2 salons.</p>"
                             "<p><a href=\"/scripts/baltop\">Se connecter</a></p>")
                  .arg(world_.presences().size())
                  .arg(rooms));
}
