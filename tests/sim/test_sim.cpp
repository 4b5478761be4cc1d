// razovevo-sim from the wire side: real loopback sockets, a scripted client
// written here, and the built service as a child process.
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <sys/resource.h>

#include "SimHarness.h"

// Whether this build (and so the service it starts) carries AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define VURO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VURO_SANITIZED 1
#endif
#endif

namespace {
const QByteArray kChatPath = "/Bin/VuroClub/Chat/chat.jsp";
const QByteArray kValidatePath = "/Bin/VuroClub/Chat/valideChat.jsp";
const QByteArray kFrance = "40\t4\tFrance#1\tSalon officiel\tLe salon principal de Razovevo : bienvenue à tous !";

Alias alias(const QByteArray& pseudo, int age = 30, int sex = 1, const QByteArray& town = "Paris") {
  Alias a;
  a.pseudo = pseudo;
  a.age = age;
  a.sex = sex;
  a.town = town;
  return a;
}

QByteArray loginBody(const QByteArray& login, const QByteArray& password) {
  return "LOGIN1=" + login + "&PASSWORD1=" + password + "&Enter=+Entrer+&TZ=0";
}

QByteArray validationBody(const QByteArray& pseudo) {
  return "pager=0&nickname=" + pseudo +
         "&a=30&c=Paris&g=0&invisible=0&status=En+ligne&r1=France&version=java&res=800&room0=France";
}
}  // namespace

class TestSim : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void helpDocumentsEveryOption();
  void portsFileMatchesTheStartLine();
  void loginAnswers_data();
  void loginAnswers();
  void chatPageNeedsTheCookie();
  void nicknameValidation_data();
  void nicknameValidation();
  void ticketIsBoundAndOneTime();
  void fullLoginAndGreeting();
  void badGreetingsAreRefused_data();
  void badGreetingsAreRefused();
  void roomsListsJoinMembersAndMessages();
  void privateRoomsAreNeverListed();
  void privateDialogues();
  void ignoreFlagsAndFriendsMessage();
  void friendsComeAndGo();
  void searchBothCriteriaForms();
  void countBehaviourReportAndUserInfo();
  void pingAndPongWithoutLineFeed();
  void fourthConnectionGets14();
  void controlPort();
  void muteStopsAnswering();
  void garbageNeverKillsTheService();
  void receivedLinesAreBoundedInBytes();
  void friendsPerAccountAreBounded();
  void madeUpDemoAccountsGoWithTheirLastSession();
  void connectionsPerAddressAreCapped();
  void loginWorksDuringAFloodOfIdleSockets_data();
  void loginWorksDuringAFloodOfIdleSockets();
  void webPages();
  void demoBots();

 private:
  SimProcess sim_;
};

void TestSim::initTestCase() {
  QVERIFY2(sim_.start({"--no-bots", "--ping-interval", "0", "--account", "alice:secret123:bob", "--account",
                       "bob:motdepasse:alice", "--account", "carol:azerty", "--account", "dave:dave", "--account",
                       "erin:erin", "--account", "frank:frank"}),
           sim_.startLine.constData());
}

void TestSim::cleanupTestCase() { QCOMPARE(sim_.stop(), 0); }  // SIGTERM: a clean stop

void TestSim::helpDocumentsEveryOption() {
  QProcess p;
  p.start(QStringLiteral(RAZOVEVO_SIM_PATH), {"--help"});
  QVERIFY(p.waitForFinished(5000));
  QCOMPARE(p.exitCode(), 0);
  const QByteArray help = p.readAllStandardOutput();
  for (const char* option : {"--http-port", "--chat-port", "--bind", "--bots", "--no-bots", "--control-port",
                             "--seed", "--verbose", "--ping-interval", "--max-connections-per-address",
                             "--session-timeout", "--account", "--ports-file"})
    QVERIFY2(help.contains(option), option);
}

void TestSim::portsFileMatchesTheStartLine() {
  QTemporaryDir dir;
  const QString file = dir.filePath("sim.ports");
  SimProcess other;
  QVERIFY(other.start({"--no-bots", "--ports-file", file}));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QStringLiteral("HTTP_PORT=%1\nCHAT_PORT=%2\nCONTROL_PORT=%3\n")
                            .arg(other.httpPort)
                            .arg(other.chatPort)
                            .arg(other.controlPort)
                            .toUtf8());
  QVERIFY(other.startLine.contains(" bots=off "));
  QCOMPARE(other.stop(), 0);
}

void TestSim::loginAnswers_data() {
  QTest::addColumn<QByteArray>("login");
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("right password") << QByteArray("carol") << QByteArray("azerty") << true;
  QTest::newRow("first 8 characters") << QByteArray("alice") << QByteArray("secret12") << true;
  QTest::newRow("demo account") << QByteArray("demo") << QByteArray("demo") << true;
  QTest::newRow("wrong password") << QByteArray("carol") << QByteArray("qwerty") << false;
  QTest::newRow("empty password") << QByteArray("carol") << QByteArray() << false;
  QTest::newRow("always refused") << QByteArray("refus") << QByteArray("refus") << false;
  QTest::newRow("unknown login, listed accounts") << QByteArray("zorro") << QByteArray("x") << false;
}

void TestSim::loginAnswers() {
  QFETCH(QByteArray, login);
  QFETCH(QByteArray, password);
  QFETCH(bool, accepted);
  const QByteArray answer = httpExchange(sim_.httpPort, "/scripts/baltop", loginBody(login, password));
  QVERIFY(answer.startsWith("HTTP/1.1 "));
  if (accepted) {
    QVERIFY(QRegularExpression("\r\nSet-Cookie: RZSID=[0-9A-F]{24}; path=/\r\n").match(QString(answer)).hasMatch());
    QVERIFY(cookieOf(answer).startsWith("RZSID="));
  } else {
    QVERIFY(!answer.contains("Set-Cookie"));
  }
}

void TestSim::chatPageNeedsTheCookie() {
  const QByteArray cookie = cookieOf(httpExchange(sim_.httpPort, "/scripts/baltop", loginBody("carol", "azerty")));
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, kChatPath, {}, cookie)), QByteArray("HTTP/1.1 200 OK"));
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, kChatPath)), QByteArray("HTTP/1.1 302 Found"));
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, kChatPath, {}, "RZSID=0000")), QByteArray("HTTP/1.1 302 Found"));
  // Through a proxy the client speaks HTTP/1.0 with an absolute URL.
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, kChatPath, {}, cookie, {}, true)), QByteArray("HTTP/1.0 200 OK"));
  // The server closes after its answer (httpExchange returns only then).
  const QByteArray whole = httpExchange(sim_.httpPort, kChatPath, {}, cookie);
  QVERIFY(whole.contains("\r\nConnection: close\r\n"));
}

void TestSim::nicknameValidation_data() {
  QTest::addColumn<QByteArray>("pseudo");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("plain") << QByteArray("Caro") << true;
  QTest::newRow("accented, raw cp1252") << QByteArray("Zo\xe9") << true;
  QTest::newRow("empty") << QByteArray() << false;
  QTest::newRow("reserved") << QByteArray("Admin") << false;
  QTest::newRow("reserved 2") << QByteArray("razovevo") << false;
  QTest::newRow("forbidden character") << QByteArray("a#b") << false;
  QTest::newRow("too long") << QByteArray(30, 'x') << false;
}

void TestSim::nicknameValidation() {
  QFETCH(QByteArray, pseudo);
  QFETCH(bool, accepted);
  const QByteArray cookie = cookieOf(httpExchange(sim_.httpPort, "/scripts/baltop", loginBody("carol", "azerty")));
  const QByteArray answer = httpExchange(sim_.httpPort, kValidatePath, validationBody(pseudo), cookie, kChatPath);
  QCOMPARE(hasHttpOkLine(answer), accepted);
  // The ticket follows only a successful validation.
  const QByteArray ticketPage =
      httpExchange(sim_.httpPort, "/a.jsp", "room0=France&tempid=1&res=800&mode=0&port=6666&httpport=80&prefs=2048",
                   cookie, kChatPath);
  QCOMPARE(!ticketOf(ticketPage).isEmpty(), accepted);
  // Without a cookie: redirected.
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, kValidatePath, validationBody("Caro"))),
           QByteArray("HTTP/1.1 302 Found"));
}

void TestSim::ticketIsBoundAndOneTime() {
  Alias a = alias("Carotte", 41, 0, "\xc9vry");  // town as raw Windows-1252, as the client posts it
  a.friendsMessage = "bonne nuit";
  const QByteArray ticket = webLogin(sim_.httpPort, "carol", "azerty", a);
  QVERIFY(!ticket.isEmpty());
  LineSocket s;
  QVERIFY(s.connectTo(sim_.chatPort));
  QVERIFY(s.next().startsWith("100"));
  s.sendLine("0\t0\t" + ticket);
  const QList<QByteArray> identity = s.next().split('\t');
  QCOMPARE(identity.size(), 5);
  QCOMPARE(identity[4], QByteArray("Carotte"));
  s.waitFor("84");
  s.sendLine("40\tFrance#1\t0");
  QCOMPARE(s.next(), kFrance);
  s.sendLine("85");
  // The alias of the validation: age, sex (g = 1 - sex), town in UTF-8 on the chat wire.
  QCOMPARE(s.next(), "85\t-1\t" + identity[1] + "\t0\tCarotte\t0\t41\t0\t\xc3\x89vry");
  // The same ticket does not open a second connection.
  LineSocket again;
  QVERIFY(again.connectTo(sim_.chatPort));
  QVERIFY(again.next().startsWith("100"));
  again.sendLine("0\t0\t" + ticket);
  QVERIFY(again.next().startsWith("77\t"));
  QVERIFY(again.waitClosed());
  s.close();
}

void TestSim::fullLoginAndGreeting() {
  Alias a = alias("Pierrot", 25, 1, "Lyon");
  a.friendsMessage = "bonne nuit";
  const QByteArray ticket = webLogin(sim_.httpPort, "carol", "azerty", a);
  QVERIFY(!ticket.isEmpty());
  LineSocket s;
  QVERIFY(s.connectTo(sim_.chatPort));
  QCOMPARE(s.next(), QByteArray("100\tBienvenue sur le chat de Razovevo"));
  s.sendLine("0\t0\t" + ticket);
  const QList<QByteArray> identity = s.next().split('\t');
  QCOMPARE(identity.size(), 5);
  QCOMPARE(identity[0], QByteArray("0"));
  QVERIFY(!identity[1].isEmpty());
  QCOMPARE(identity[4], QByteArray("Pierrot"));
  QCOMPARE(s.next(), QByteArray("330\t0"));  // carol has no friends online
  QCOMPARE(s.next(), QByteArray("332\t0"));
  QCOMPARE(s.next(), QByteArray("26\t0"));
  QCOMPARE(s.next(), QByteArray("84\tbonne nuit"));  // "bonne+nuit" in the form
  QVERIFY(s.silentFor(200));
  s.close();
}

void TestSim::badGreetingsAreRefused_data() {
  QTest::addColumn<QByteArray>("greeting");
  QTest::newRow("unknown ticket") << QByteArray("0\t0\tDEADBEEF");
  QTest::newRow("bad invisibility") << QByteArray("0\t5\tDEADBEEF");
  QTest::newRow("not a greeting") << QByteArray("70\t0103salut");
  QTest::newRow("empty line") << QByteArray();
}

void TestSim::badGreetingsAreRefused() {
  QFETCH(QByteArray, greeting);
  LineSocket s;
  QVERIFY(s.connectTo(sim_.chatPort));
  QVERIFY(s.next().startsWith("100"));
  s.sendLine(greeting);
  QVERIFY(s.next().startsWith("77\t0102Connexion refus"));
  QVERIFY(s.waitClosed());
}

void TestSim::roomsListsJoinMembersAndMessages() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Alice", 28, 0, "Nantes"));
  auto b = chatLogin(sim_, "carol", "azerty", alias("Caro", 35, -1, "Brest"));
  QVERIFY(a && b);
  a->chat.sendLine("94");
  QCOMPARE(a->chat.next(),
           QByteArray("94\tFrance#1\tSalon officiel\tLe salon principal de Razovevo : bienvenue à tous !\t0"
                      "\tAmitié#2\tSalon officiel\tPour se faire des ami(e)s en toute simplicité\t0"
                      "\tParis#3\tSalon officiel\tLes Parisiens et ceux qui rêvent de Paris\t0"
                      "\tMusique#4\tSalon officiel\tPartagez vos coups de cœur musicaux\t0"
                      "\tCinéma#5\tSalon officiel\tFilms, séries et pop-corn\t0"
                      "\tJeux#6\tSalon officiel\tDevinettes, quiz et bonne humeur\t0"));
  a->chat.sendLine("90");
  QCOMPARE(a->chat.next(), QByteArray("90"));  // no public rooms yet

  // Join: 40 for an existing room, the members, then the others see 85 "0".
  a->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(a->chat.next(), kFrance);
  a->chat.sendLine("85");
  QCOMPARE(a->chat.next(), "85\t-1\t" + a->key + "\t0\tAlice\t0\t28\t0\tNantes");
  b->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(b->chat.next(), kFrance);
  QCOMPARE(a->chat.next(), "85\t0\t" + b->key + "\t0\tCaro\t0\t35\t-1\tBrest");
  b->chat.sendLine("85");
  QCOMPARE(b->chat.next(),
           "85\t-1\t" + a->key + "\t0\tAlice\t0\t28\t0\tNantes\t" + b->key + "\t0\tCaro\t0\t35\t-1\tBrest");

  // A room message reaches everyone in the room, the sender included, byte for byte.
  b->chat.sendLine("70\t0311Salut \xc3\xa0 tous \xe2\x82\xac");
  const QByteArray expected = "70\t" + b->key + "\t0\tCaro\t0311Salut \xc3\xa0 tous \xe2\x82\xac";
  QCOMPARE(a->chat.next(), expected);
  QCOMPARE(b->chat.next(), expected);

  // Creating a room: 41; it is listed as public with its count; the old room sees 85 "1".
  b->chat.sendLine("40\tJazz#0\t0");
  QCOMPARE(b->chat.next(), QByteArray("41\t0\tJazz#0\tCaro\tSalon créé par Caro"));
  QCOMPARE(a->chat.next(), "85\t1\t" + b->key);
  a->chat.sendLine("90");
  QCOMPARE(a->chat.next(), QByteArray("90\tJazz#0\tCaro\tSalon créé par Caro\t1"));
  // Joining it by name (number 0) finds it: 40, not 41.
  a->chat.sendLine("40\tJazz#0\t0");
  QCOMPARE(a->chat.next(), QByteArray("40\t0\tJazz#0\tCaro\tSalon créé par Caro"));
  QCOMPARE(b->chat.next(), "85\t0\t" + a->key + "\t0\tAlice\t0\t28\t0\tNantes");
  // An empty user-made room disappears.
  a->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(a->chat.next(), kFrance);
  QCOMPARE(b->chat.next(), "85\t1\t" + a->key);
  b->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(b->chat.next(), kFrance);
  QCOMPARE(a->chat.next(), "85\t0\t" + b->key + "\t0\tCaro\t0\t35\t-1\tBrest");
  a->chat.sendLine("90");
  QCOMPARE(a->chat.next(), QByteArray("90"));
  a->chat.close();
  b->chat.close();
}

void TestSim::privateRoomsAreNeverListed() {
  auto a = chatLogin(sim_, "carol", "azerty", alias("Caro"));
  QVERIFY(a);
  a->chat.sendLine("40\tSecret#7\t1");
  QCOMPARE(a->chat.next(), QByteArray("41\t1\tSecret#7\tCaro\tSalon privé de Caro"));
  for (const QByteArray request : {"90", "91"}) {
    a->chat.sendLine(request);
    QCOMPARE(a->chat.next(), request);
  }
  a->chat.sendLine("94");
  QVERIFY(!a->chat.next().contains("Secret"));
  a->chat.close();
}

void TestSim::privateDialogues() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Alice", 28, 0));
  auto b = chatLogin(sim_, "carol", "azerty", alias("Caro", 35, 1));
  QVERIFY(a && b);
  // 72 to the partner, 73 copy to the sender (carrying the partner).
  a->chat.sendLine("72\t" + b->key + "\t0102coucou \xc3\xa9t\xc3\xa9");
  QCOMPARE(b->chat.next(), "72\t" + a->key + "\t0\tAlice\t0102coucou \xc3\xa9t\xc3\xa9");
  QCOMPARE(a->chat.next(), "73\t" + b->key + "\t0\tCaro\t0102coucou \xc3\xa9t\xc3\xa9");
  // 19 open/close answered with the list of open dialogues.
  b->chat.sendLine("19\t0\t" + a->key);
  QCOMPARE(b->chat.next(), "19\t-1\t" + a->key);
  // Flag 2 refuses new dialogues (75), but not from an open dialogue.
  a->chat.sendLine("26\t2");
  QCOMPARE(a->chat.next(), QByteArray("26\t2"));
  b->chat.sendLine("72\t" + a->key + "\t0000bonjour");
  QCOMPARE(b->chat.next(), "75\t" + a->key + "\tAlice");
  QVERIFY(a->chat.silentFor(200));
  a->chat.sendLine("72\t" + b->key + "\t0100hello");  // b has a open: b accepts anyway (no flag 2)
  QCOMPARE(b->chat.next(), "72\t" + a->key + "\t0\tAlice\t0100hello");
  QCOMPARE(a->chat.next(), "73\t" + b->key + "\t0\tCaro\t0100hello");
  a->chat.sendLine("19\t0\t" + b->key);
  QCOMPARE(a->chat.next(), "19\t-1\t" + b->key);
  b->chat.sendLine("72\t" + a->key + "\t0000bonjour");  // now a has b open: accepted despite flag 2
  QCOMPARE(a->chat.next(), "72\t" + b->key + "\t0\tCaro\t0000bonjour");
  QCOMPARE(b->chat.next(), "73\t" + a->key + "\t0\tAlice\t0000bonjour");
  a->chat.sendLine("19\t1\t" + b->key);
  QCOMPARE(a->chat.next(), QByteArray("19\t-1"));
  a->chat.sendLine("19\t0\t" + b->key);
  QCOMPARE(a->chat.next(), "19\t-1\t" + b->key);
  // To a key that is not connected: 74.
  a->chat.sendLine("72\tu999999\t0100allo");
  QCOMPARE(a->chat.next(), QByteArray("74\tu999999"));
  // The partner leaves: whoever has the dialogue open is told with 74.
  b->chat.close();
  QCOMPARE(a->chat.next(), QByteArray("74\t") + b->key);
  a->chat.close();
}

void TestSim::ignoreFlagsAndFriendsMessage() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Alice"));
  auto b = chatLogin(sim_, "carol", "azerty", alias("Caro"));
  QVERIFY(a && b);
  a->chat.sendLine("18\t0\t" + b->key);
  QCOMPARE(a->chat.next(), "18\t-1\t" + b->key);
  QCOMPARE(b->chat.next(), "76\t6\t" + a->key + "\tAlice");
  a->chat.sendLine("18\t1\t" + b->key);
  QCOMPARE(a->chat.next(), QByteArray("18\t-1"));
  QVERIFY(b->chat.silentFor(200));
  // Flags are echoed; members of the room see the change.
  a->chat.sendLine("40\tFrance#1\t0");
  b->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(a->chat.next(), kFrance);
  QCOMPARE(b->chat.next(), kFrance);
  QVERIFY(a->chat.next().startsWith("85\t0\t" + b->key));
  b->chat.sendLine("26\t64");
  QCOMPARE(b->chat.next(), QByteArray("26\t64"));
  QCOMPARE(a->chat.next(), "85\t0\t" + b->key + "\t0\tCaro\t64\t30\t1\tParis");
  // The friends message is echoed.
  b->chat.sendLine("84\tau travail");
  QCOMPARE(b->chat.next(), QByteArray("84\tau travail"));
  a->chat.close();
  b->chat.close();
}

void TestSim::friendsComeAndGo() {
  // alice's friends: bob; bob's friends: alice.
  auto bob = chatLogin(sim_, "bob", "motdepasse", alias("Bobby", 40, 1, "Metz"));
  QVERIFY(bob);
  QCOMPARE(bob->welcome[1], QByteArray("330\t0"));
  QCOMPARE(bob->welcome[2], QByteArray("332\t0"));
  Alias aa = alias("Alice", 28, 0, "Nantes");
  aa.friendsMessage = "coucou les amis";
  auto alice = chatLogin(sim_, "alice", "secret123", aa);
  QVERIFY(alice);
  // Alice sees Bob in her welcome: directory entry, then the friend list.
  QCOMPARE(alice->welcome[1], QByteArray("330\t1\tBobby:<bob>"));
  QCOMPARE(alice->welcome[2], "332\t0\t" + bob->key + "\tBobby\t0\t40\t1\tMetz\tEn ligne");
  // Bob is told that Alice came.
  QCOMPARE(bob->chat.next(), QByteArray("330\t1\tAlice:<alice>"));
  QCOMPARE(bob->chat.next(), "332\t0\t" + alice->key + "\tAlice\t0\t28\t0\tNantes\tcoucou les amis");
  // A new friends message is echoed and passed to the friends.
  alice->chat.sendLine("84\tpartie manger");
  QCOMPARE(alice->chat.next(), QByteArray("84\tpartie manger"));
  QCOMPARE(bob->chat.next(), "332\t0\t" + alice->key + "\tAlice\t0\t28\t0\tNantes\tpartie manger");
  // Alice leaves: "332 1 pseudo".
  alice->chat.close();
  QCOMPARE(bob->chat.next(), QByteArray("332\t1\tAlice"));
  // An invisible friend is not announced.
  Alias hidden = aa;
  hidden.invisible = true;
  auto ghost = chatLogin(sim_, "alice", "secret123", hidden);
  QVERIFY(ghost);
  QCOMPARE(ghost->welcome[3], QByteArray("26\t128"));
  QVERIFY(bob->chat.silentFor(300));
  ghost->chat.close();
  bob->chat.close();
}

void TestSim::searchBothCriteriaForms() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Marie", 22, 0, "Marseille"));
  auto b = chatLogin(sim_, "carol", "azerty", alias("Marc", 47, 1, "Mulhouse"));
  QVERIFY(a && b);
  b->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(b->chat.next(), kFrance);
  // Sex criterion -2: eight fields per user, sex included; room of each user.
  a->chat.sendLine("56\tmar\t-2\t-2");
  QCOMPARE(a->chat.next(), "56\tmar:-2:-2\t" + a->key + "\tMarie\t0\t22\t0\tMarseille\t\t0\t" + b->key +
                               "\tMarc\t0\t47\t1\tMulhouse\tFrance#1\t4");
  // A sex criterion: seven fields per user, no sex field.
  a->chat.sendLine("56\tMar\t-2\t1");
  QCOMPARE(a->chat.next(), "56\tMar:-2:1\t" + b->key + "\tMarc\t0\t47\tMulhouse\tFrance#1\t4");
  // Age criterion 4 is 20 to 24.
  a->chat.sendLine("56\tMar\t4\t-2");
  QCOMPARE(a->chat.next(), "56\tMar:4:-2\t" + a->key + "\tMarie\t0\t22\t0\tMarseille\t\t0");
  // By town (58).
  a->chat.sendLine("58\tmul\t-2\t-2");
  QCOMPARE(a->chat.next(), "58\tmul:-2:-2\t" + b->key + "\tMarc\t0\t47\t1\tMulhouse\tFrance#1\t4");
  a->chat.sendLine("58\tzz\t-2\t0");
  QCOMPARE(a->chat.next(), QByteArray("58\tzz:-2:0"));
  a->chat.close();
  b->chat.close();
}

void TestSim::countBehaviourReportAndUserInfo() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Alice", 28, 0, "Nantes"));
  auto b = chatLogin(sim_, "carol", "azerty", alias("Caro", 35, 1, "Brest"));
  QVERIFY(a && b);
  a->chat.sendLine("199");
  QCOMPARE(a->chat.next(), QByteArray("199\t2"));
  a->chat.sendLine("550");
  QVERIFY(a->chat.next().startsWith("77\t0102Merci, votre signalement"));
  a->chat.sendLine("82\t" + b->key);
  QCOMPARE(a->chat.next(), "82\t" + b->key + "\t0\t35\t1\tBrest");
  a->chat.close();
  b->chat.close();
}

void TestSim::pingAndPongWithoutLineFeed() {
  auto a = chatLogin(sim_, "alice", "secret123", alias("Alice"));
  QVERIFY(a);
  QCOMPARE(control(sim_.controlPort, "PING " + a->key), QList<QByteArray>{"OK " + a->key});
  QCOMPARE(a->chat.next(), "555\t" + a->key + "\tAlice");
  // "667" comes with no LF; the next command follows at once in the same stream.
  a->chat.send("667199\n");
  QCOMPARE(a->chat.next(), QByteArray("199\t1"));
  a->chat.send("667");
  a->chat.send("667");
  a->chat.send("85\n");
  QCOMPARE(a->chat.next(), QByteArray("85\t-1"));
  const QList<QByteArray> sent = control(sim_.controlPort, "SENT " + a->key);
  QCOMPARE(sent.mid(sent.size() - 5),
           (QList<QByteArray>{"667", "199", "667", "667", "85"}));
  a->chat.close();
}

void TestSim::fourthConnectionGets14() {
  QList<std::shared_ptr<ChatUserProbe>> users;
  for (int i = 0; i < 3; ++i) {
    auto u = chatLogin(sim_, "dave", "dave", alias("Dave"));
    QVERIFY(u);
    users << std::shared_ptr<ChatUserProbe>(std::move(u));
  }
  const QByteArray ticket = webLogin(sim_.httpPort, "dave", "dave", alias("Dave"));
  QVERIFY(!ticket.isEmpty());
  LineSocket fourth;
  QVERIFY(fourth.connectTo(sim_.chatPort));
  QVERIFY(fourth.next().startsWith("100"));
  fourth.sendLine("0\t0\t" + ticket);
  QCOMPARE(fourth.next(), QByteArray("14"));
  QVERIFY(fourth.waitClosed());
  for (auto& u : users) u->chat.close();
}

void TestSim::controlPort() {
  auto a = chatLogin(sim_, "erin", "erin", alias("Erin"));
  QVERIFY(a);
  a->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(a->chat.next(), kFrance);
  QCOMPARE(control(sim_.controlPort, "USERS"), (QList<QByteArray>{"OK 1", a->key + "\tErin\terin\tFrance#1"}));
  // SEND injects any raw line (escapes or literal TABs), SENDRAW adds nothing.
  QCOMPARE(control(sim_.controlPort, "SEND Erin 76\\t5\\tk1\\tToto\\tk2\\tModo").value(0), "OK " + a->key);
  QCOMPARE(a->chat.next(), QByteArray("76\t5\tk1\tToto\tk2\tModo"));
  control(sim_.controlPort, "SEND erin 999\tbizarre \\xc3\\xa9");
  QCOMPARE(a->chat.next(), QByteArray("999\tbizarre \xc3\xa9"));
  control(sim_.controlPort, "SENDRAW " + a->key + " 77\\t0102morc");
  control(sim_.controlPort, "SENDRAW " + a->key + " eau\\n");
  QCOMPARE(a->chat.next(), QByteArray("77\t0102morceau"));
  // SENT reads back what the user has sent, greeting first.
  const QList<QByteArray> sent = control(sim_.controlPort, "SENT Erin");
  QCOMPARE(sent.value(0), QByteArray("OK 2"));
  QVERIFY(sent.value(1).startsWith("0\\t0\\t"));
  QCOMPARE(sent.value(2), QByteArray("40\\tFrance#1\\t0"));
  QCOMPARE(control(sim_.controlPort, "CLEAR Erin").value(0), "OK " + a->key);
  QCOMPARE(control(sim_.controlPort, "SENT Erin").value(0), QByteArray("OK 0"));
  QVERIFY(control(sim_.controlPort, "SEND nobody 70").value(0).startsWith("ERR"));
  QVERIFY(control(sim_.controlPort, "FROB").value(0).startsWith("ERR"));
  QVERIFY(control(sim_.controlPort, "HELP").size() > 5);
  // CLOSE: the user's connection ends.
  QCOMPARE(control(sim_.controlPort, "CLOSE Erin").value(0), "OK " + a->key);
  QVERIFY(a->chat.waitClosed());
  QCOMPARE(control(sim_.controlPort, "USERS"), QList<QByteArray>{"OK 0"});
}

void TestSim::muteStopsAnswering() {
  auto a = chatLogin(sim_, "erin", "erin", alias("Erin"));
  QVERIFY(a);
  QCOMPARE(control(sim_.controlPort, "MUTE on"), QList<QByteArray>{"OK muted"});
  a->chat.sendLine("199");
  QVERIFY(a->chat.silentFor(300));
  {
    QTcpSocket web;
    web.connectToHost(QHostAddress::LocalHost, sim_.httpPort);
    QVERIFY(web.waitForConnected(2000));
    web.write("GET /Bin/VuroClub/Chat/chat.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(!web.waitForReadyRead(300));
    LineSocket chat;
    QVERIFY(chat.connectTo(sim_.chatPort));
    QVERIFY(chat.silentFor(300));  // not even "100"
  }
  // Lines sent while muted are still recorded.
  QCOMPARE(control(sim_.controlPort, "SENT Erin").value(2), QByteArray("199"));
  QCOMPARE(control(sim_.controlPort, "MUTE off"), QList<QByteArray>{"OK unmuted"});
  a->chat.sendLine("199");
  QCOMPARE(a->chat.next(), QByteArray("199\t1"));
  a->chat.close();
}

void TestSim::garbageNeverKillsTheService() {
  QRandomGenerator rng(42);
  auto noise = [&rng](int size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
    return bytes;
  };
  // Chat port: noise before the greeting, a huge line, and a client closing at once.
  for (int i = 0; i < 5; ++i) {
    LineSocket s;
    QVERIFY(s.connectTo(sim_.chatPort));
    s.send(noise(3000) + "\n" + noise(500));
    s.close();
  }
  {
    LineSocket s;
    QVERIFY(s.connectTo(sim_.chatPort));
    s.send(QByteArray(200 * 1024, 'x'));
    QVERIFY(s.waitClosed());
  }
  // Logged in, then garbage commands and half fields.
  auto a = chatLogin(sim_, "erin", "erin", alias("Erin"));
  QVERIFY(a);
  for (const QByteArray& line :
       QList<QByteArray>{"40", "40\t", "40\t#", "40\t\t\t", "72", "72\t", "18\t0", "19", "56", "58\t\t\t",
                         "85\t3", "70", "70\tx", "26\tabc", "84", "82", "\t\t\t", "0\t0\tX", "667667", "-1",
                         "99999999999999999999", noise(100).replace('\n', ' '), "\xff\xfe\xc3"}) {
    a->chat.sendLine(line);
  }
  a->chat.send(noise(2000).replace('\n', ' ') + "\n");
  a->chat.sendLine("199");
  QVERIFY(a->chat.waitFor("199\t").startsWith("199\t"));
  // Web port: noise, a request line only, an oversized body, a client closing first.
  for (const QByteArray& request :
       QList<QByteArray>{noise(2000), "GET\r\n\r\n", "POST /a.jsp HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
                         "POST /a.jsp HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", "GET / HTTP/1.1\r\n",
                         "GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\n\r\n"}) {
    QTcpSocket web;
    web.connectToHost(QHostAddress::LocalHost, sim_.httpPort);
    QVERIFY(web.waitForConnected(2000));
    web.write(request);
    web.waitForBytesWritten(1000);
    web.abort();
  }
  // Still alive and well: a full login works.
  auto b = chatLogin(sim_, "carol", "azerty", alias("Caro"));
  QVERIFY(b);
  a->chat.close();
  b->chat.close();
}

void TestSim::receivedLinesAreBoundedInBytes() {
  constexpr qint64 kKept = 1024 * 1024;
  auto a = chatLogin(sim_, "erin", "erin", alias("Erin"));
  QVERIFY(a);
  // 3 MiB of 48 KB lines (an unknown command, ignored): only the newest 1 MiB is kept.
  constexpr int kLines = 64;
  for (int i = 0; i < kLines; ++i) a->chat.sendLine("999 " + QByteArray::number(i) + ' ' + QByteArray(48 * 1024, 'x'));
  a->chat.sendLine("199");
  QCOMPARE(a->chat.waitFor("199\t"), QByteArray("199\t1"));
  const QList<QByteArray> sent = control(sim_.controlPort, "SENT Erin");
  QCOMPARE(sent.value(0), "OK " + QByteArray::number(sent.size() - 1));
  qint64 bytes = 0;
  for (const QByteArray& line : sent.mid(1)) bytes += line.size() + 1;
  QVERIFY2(bytes <= kKept, QByteArray::number(bytes).constData());
  QVERIFY2(bytes > kKept - 50 * 1024, QByteArray::number(bytes).constData());  // the newest lines, not fewer
  QCOMPARE(simStat(sim_.controlPort, "recorded"), bytes);
  // The newest lines in order, the oldest (the greeting first) gone.
  QCOMPARE(sent.last(), QByteArray("199"));
  for (qsizetype i = 1; i + 1 < sent.size(); ++i) {
    const int number = kLines - static_cast<int>(sent.size() - 1 - i);
    QVERIFY(sent[i].startsWith("999 " + QByteArray::number(number) + ' '));
  }
  // CLEAR still forgets everything, and recording starts again.
  QCOMPARE(control(sim_.controlPort, "CLEAR Erin").value(0), "OK " + a->key);
  a->chat.sendLine("199");
  QCOMPARE(a->chat.next(), QByteArray("199\t1"));
  QCOMPARE(control(sim_.controlPort, "SENT Erin"), (QList<QByteArray>{"OK 1", "199"}));
  QCOMPARE(simStat(sim_.controlPort, "recorded"), 4);
  // A line over 64 KB closes the connection, even when its LF comes with it.
  a->chat.send("999 " + QByteArray(70 * 1024, 'y') + "\n199\n");
  QVERIFY(a->chat.waitClosed());
  QVERIFY(!a->chat.waitFor("199\t", 200).startsWith("199\t"));
}

void TestSim::friendsPerAccountAreBounded() {
  const QByteArray cookie = cookieOf(httpExchange(sim_.httpPort, "/scripts/baltop", loginBody("frank", "frank")));
  QVERIFY(!cookie.isEmpty());
  const QByteArray add = "/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=";
  for (int i = 0; i < 200; ++i) {
    const QByteArray name = "ami" + QByteArray::number(i);
    QVERIFY2(httpExchange(sim_.httpPort, add + name, {}, cookie).contains(name + " a \xc3\xa9t\xc3\xa9 ajout\xc3\xa9"),
             name.constData());
  }
  QVERIFY(httpExchange(sim_.httpPort, add + "ami200", {}, cookie).contains("ami200 n'a pas pu"));
  // Nor does a login longer than any login.
  const QByteArray cookie2 = cookieOf(httpExchange(sim_.httpPort, "/scripts/baltop", loginBody("carol", "azerty")));
  QVERIFY(httpExchange(sim_.httpPort, add + QByteArray(65, 'z'), {}, cookie2).contains("n'a pas pu"));
  QVERIFY(httpExchange(sim_.httpPort, add + QByteArray(64, 'z'), {}, cookie2).contains("a \xc3\xa9t\xc3\xa9 ajout"));
}

void TestSim::madeUpDemoAccountsGoWithTheirLastSession() {
  SimProcess demo;
  QVERIFY2(demo.start({"--no-bots", "--ping-interval", "0", "--session-timeout", "2"}), demo.startLine.constData());
  auto accounts = [&] { return simStat(demo.controlPort, "accounts"); };
  auto logsIn = [&](const QByteArray& login, const QByteArray& password) {
    return !cookieOf(httpExchange(demo.httpPort, "/scripts/baltop", loginBody(login, password))).isEmpty();
  };
  QCOMPARE(accounts(), 1);  // demo
  // Refused logins make up nothing.
  QVERIFY(!logsIn("refus", "x"));
  QVERIFY(!logsIn(QByteArray(65, 'a'), "x"));
  QVERIFY(!logsIn("longpass", QByteArray(65, 'p')));
  QCOMPARE(accounts(), 1);
  // A first login makes the account up; its password holds while it lives.
  QByteArray zedCookie;
  auto zed = chatLogin(demo, "zed", "un", alias("Zed"), &zedCookie);
  QVERIFY(zed);
  QVERIFY(!logsIn("zed", "deux"));
  QVERIFY(logsIn("passant", "x"));
  QVERIFY(!webLogin(demo.httpPort, "guichet", "x", alias("Guichet")).isEmpty());  // a ticket never used
  // Unused sessions end, and their made-up accounts (and void tickets) with them;
  // the chat connection keeps zed's session and account.
  QTRY_COMPARE_WITH_TIMEOUT(accounts(), 2, 15000);
  QCOMPARE(simStat(demo.controlPort, "tickets"), 0);
  QCOMPARE(simStat(demo.controlPort, "sessions"), 1);
  QCOMPARE(statusLine(httpExchange(demo.httpPort, kChatPath, {}, zedCookie)), QByteArray("HTTP/1.1 200 OK"));
  QVERIFY(!logsIn("zed", "deux"));
  zed->chat.sendLine("199");
  QCOMPARE(zed->chat.next(), QByteArray("199\t1"));
  // Its last connection gone, zed's session ends unused and the account with it.
  zed->chat.close();
  QTRY_COMPARE_WITH_TIMEOUT(accounts(), 1, 15000);
  QCOMPARE(statusLine(httpExchange(demo.httpPort, kChatPath, {}, zedCookie)), QByteArray("HTTP/1.1 302 Found"));
  QVERIFY(logsIn("zed", "deux"));  // a new account, made up again
  // demo stays however its sessions end.
  QVERIFY(logsIn("demo", "demo"));
  QTRY_COMPARE_WITH_TIMEOUT(simStat(demo.controlPort, "sessions"), 0, 15000);
  QCOMPARE(accounts(), 1);
  QVERIFY(!logsIn("demo", "autre"));
  QCOMPARE(demo.stop(), 0);
}

void TestSim::connectionsPerAddressAreCapped() {
  SimProcess small;
  QVERIFY2(small.start({"--no-bots", "--ping-interval", "0", "--max-connections-per-address", "4"}),
           small.startLine.constData());
  // Chat: three users and a socket that never logs in fill the four places.
  QList<std::shared_ptr<ChatUserProbe>> users;
  for (const QByteArray login : {"un", "deux", "trois"}) {
    auto u = chatLogin(small, login, "x", alias(login));
    QVERIFY2(u, login.constData());
    users << std::shared_ptr<ChatUserProbe>(std::move(u));
  }
  LineSocket idle1;
  QVERIFY(idle1.connectTo(small.chatPort));
  QVERIFY(idle1.next().startsWith("100"));
  // A newcomer takes the place of the oldest socket still waiting, never a user's.
  LineSocket idle2;
  QVERIFY(idle2.connectTo(small.chatPort));
  QVERIFY(idle2.next().startsWith("100"));
  QVERIFY(idle1.waitClosed());
  auto fourth = chatLogin(small, "quatre", "x", alias("quatre"));
  QVERIFY(fourth);
  QVERIFY(idle2.waitClosed());
  // Four users: one more connection is refused without a word.
  LineSocket fifth;
  QVERIFY(fifth.connectTo(small.chatPort));
  QVERIFY(fifth.waitClosed());
  QCOMPARE(fifth.next(100), QByteArray("<timeout>"));
  QCOMPARE(control(small.controlPort, "USERS").value(0), QByteArray("OK 4"));
  users[0]->chat.sendLine("199");
  QCOMPARE(users[0]->chat.next(), QByteArray("199\t4"));
  // One leaves: there is room again.
  users[0]->chat.close();
  QTRY_COMPARE_WITH_TIMEOUT(control(small.controlPort, "USERS").value(0), QByteArray("OK 3"), 5000);
  QVERIFY(chatLogin(small, "cinq", "x", alias("cinq")));

  // Web: four sockets that never finish their request; a whole request still
  // gets its answer, the oldest waiting socket giving way.
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, small.httpPort);
    QVERIFY(idle.back()->waitForConnected(3000));
    idle.back()->write("GET / HTTP/1.1\r\n");
    QVERIFY(idle.back()->waitForBytesWritten(3000));
    QTRY_COMPARE_WITH_TIMEOUT(simStat(small.controlPort, "web"), i + 1, 5000);  // in this order
  }
  QCOMPARE(statusLine(httpExchange(small.httpPort, "/")), QByteArray("HTTP/1.1 200 OK"));
  QVERIFY(idle[0]->state() == QAbstractSocket::UnconnectedState || idle[0]->waitForDisconnected(3000));
  QTRY_COMPARE_WITH_TIMEOUT(simStat(small.controlPort, "web"), 3, 5000);
  // A web socket that sends no whole request is closed after a few seconds.
  for (std::size_t i = 1; i < idle.size(); ++i)
    QVERIFY(idle[i]->state() == QAbstractSocket::UnconnectedState || idle[i]->waitForDisconnected(25000));
  QCOMPARE(simStat(small.controlPort, "web"), 0);
  QCOMPARE(small.stop(), 0);
}

void TestSim::loginWorksDuringAFloodOfIdleSockets_data() {
  QTest::addColumn<int>("maxOpenFiles");  // of the service; 0: as inherited
  QTest::addColumn<int>("webSockets");
  QTest::addColumn<int>("chatSockets");
  // More idle sockets than the service takes in all on either port.
  QTest::newRow("one address, many sockets") << 0 << 600 << 1100;
  // More than the service has file descriptors for.
  QTest::newRow("out of file descriptors") << 48 << 100 << 100;
}

void TestSim::loginWorksDuringAFloodOfIdleSockets() {
  QFETCH(int, maxOpenFiles);
  QFETCH(int, webSockets);
  QFETCH(int, chatSockets);
  rlimit files{};
  QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur < rlim_t(webSockets + chatSockets + 100))
    QSKIP("this process may not open that many sockets");
#ifdef VURO_SANITIZED
  // The sanitizers' runtime opens descriptors of its own (a pipe to check that
  // a pointer's memory may be read, its report files): a service out of them
  // makes it report faults that are not there.
  if (maxOpenFiles > 0) QSKIP("a sanitized service needs file descriptors of its own");
#endif
  SimProcess sim;
  QVERIFY2(sim.start({"--no-bots", "--ping-interval", "0"}, maxOpenFiles), sim.startLine.constData());
  std::vector<std::unique_ptr<QTcpSocket>> flood;
  auto open = [&](quint16 port, int count) {
    for (int i = 0; i < count; ++i) {
      flood.push_back(std::make_unique<QTcpSocket>());
      flood.back()->connectToHost(QHostAddress::LocalHost, port);
      flood.back()->waitForConnected(1000);  // whether the service keeps it is its business
    }
  };
  open(sim.httpPort, webSockets);
  open(sim.chatPort, chatSockets);
  // The idle sockets are still held: a normal login goes through all the same.
  auto u = chatLogin(sim, "visiteur", "x", alias("Visiteur"));
  QVERIFY(u);
  u->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(u->chat.next(), kFrance);
  u->chat.close();
  flood.clear();
  QCOMPARE(sim.stop(), 0);
}

void TestSim::webPages() {
  const QByteArray cookie = cookieOf(httpExchange(sim_.httpPort, "/scripts/baltop", loginBody("carol", "azerty")));
  for (const QByteArray path :
       {"/Bin/VuroClub/VuroPotes/buddies.jsp", "/cgi-bin/contenu?FOLDER=1", "/cgi-bin/Compose?REPLYTO=toto",
        "/scripts/profil?LOGIN=toto", "/Bin/Outils/Alias/FormulaireAjoutAlias.jsp", "/"}) {
    const QByteArray page = httpExchange(sim_.httpPort, path, {}, cookie);
    QCOMPARE(statusLine(page), QByteArray("HTTP/1.1 200 OK"));
    QVERIFY2(page.contains("<html lang=\"fr\">"), path.constData());
  }
  // Adding a friend (action 1: the two paths one after the other).
  const QByteArray added = httpExchange(
      sim_.httpPort, "/Bin/VuroClub/VuroPotes/buddies.jsp/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=erin", {}, cookie);
  QVERIFY(added.contains("erin a été ajouté(e)"));
  QCOMPARE(statusLine(httpExchange(sim_.httpPort, "/nowhere")), QByteArray("HTTP/1.1 404 Not Found"));
}

void TestSim::demoBots() {
  SimProcess demo;
  QVERIFY2(demo.start({"--seed", "7", "--ping-interval", "0"}), demo.startLine.constData());
  QVERIFY(demo.startLine.contains("bots=on"));
  // Demo mode: an unknown login with any password; the demo user has bot friends online.
  auto u = chatLogin(demo, "visiteur", "x", alias("Visiteur"));
  QVERIFY(u);
  QCOMPARE(u->welcome[1], QByteArray("330\t2\tMélodie:<melodie>\tBastien:<bastien>"));
  u->chat.sendLine("94");
  QVERIFY(u->chat.waitFor("94\t").startsWith("94\tFrance#1\tSalon officiel\tLe salon principal de Razovevo : "
                                              "bienvenue à tous !\t6\t"));
  u->chat.sendLine("40\tFrance#1\t0");
  QCOMPARE(u->chat.waitFor("40\t"), kFrance);
  u->chat.sendLine("85");
  const QList<QByteArray> members = u->chat.waitFor("85\t-1").split('\t');
  QCOMPARE(members.size(), 2 + 7 * 7);
  QByteArray melodie, nina, rosalie;
  bool status1 = false, status2 = false, busy = false, unknownSex = false;
  for (int i = 2; i + 6 < members.size(); i += 7) {
    if (members[i + 2] == "Mélodie") melodie = members[i];
    status1 |= members[i + 1] == "1";
    status2 |= members[i + 1] == "2";
    busy |= members[i + 3] == "64";
    unknownSex |= members[i + 5] == "-1";
  }
  QVERIFY(status1 && status2 && busy && unknownSex && !melodie.isEmpty());
  u->chat.sendLine("56\tNi\t-2\t0");
  nina = u->chat.waitFor("56\t").split('\t').value(2);
  u->chat.sendLine("56\tRo\t-2\t0");
  rosalie = u->chat.waitFor("56\t").split('\t').value(2);
  // A bot that answers private messages.
  u->chat.sendLine("72\t" + melodie + "\t0103coucou");
  QCOMPARE(u->chat.waitFor("73\t"), "73\t" + melodie + "\t0\tMélodie\t0103coucou");
  QVERIFY(u->chat.waitFor("72\t" + melodie + "\t0\tMélodie\t").startsWith("72\t"));
  // A bot that refuses private dialogues, and one with an answering machine.
  u->chat.sendLine("72\t" + nina + "\t0103salut");
  QCOMPARE(u->chat.waitFor("75\t"), "75\t" + nina + "\tNina");
  u->chat.sendLine("72\t" + rosalie + "\t0103salut");
  QVERIFY(u->chat.waitFor("79\t").startsWith("79\t" + rosalie + "\t0\tRosalie\t0103salut\tJe suis partie"));
  // Bots talk in the room (greeting the newcomer, then chatter).
  QVERIFY(u->chat.waitFor("70\tb", 20000).startsWith("70\tb"));
  // SIGTERM with a user still connected: a clean stop, and the user sees the close.
  QCOMPARE(demo.stop(), 0);
  QVERIFY(u->chat.waitClosed());
}

QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
