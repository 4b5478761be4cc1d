// A first-time user against razovevo-sim: no Config.ini, so the first connect
// opens the connection settings dialog; the profile typed there logs in and
// joins a room, the debug window watches the login and sends a raw line, and
// the next start connects with the saved profile without asking.
#include "SimHarness.h"
#include "support/SentLines.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChatRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "config/ConfigFile.h"
#include "controls/ColorListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroSalonsDoc.h"
#include "res/Resource.h"
#include "settings/ConnectionDialog.h"
#include "tools/VuroDebugDoc.h"
#include "tools/VuroDebugView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using framework::ScopedScriptedPrompts;
using D = CConnectionDialog;

namespace {

constexpr int kWait = 10000;

} // namespace

class TestSettingsEndToEnd : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;

    CVuroSalonDoc* Room() const
    {
        const auto& docs = m_frame->templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    CVuroSalonsDoc* Directory() const
    {
        return qobject_cast<CVuroSalonsDoc*>(m_frame->FindDocument(m_frame->templates.roomDirectory, 300, {}, false));
    }
    CVuroDebugDoc* Debug() const
    {
        return qobject_cast<CVuroDebugDoc*>(m_frame->FindDocument(m_frame->templates.debug, 100, {}, false));
    }
    CVuroDebugView* DebugView() const { return qobject_cast<CVuroDebugView*>(Debug()->Views().front()); }

    void StartClient()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // The minute's count would go out whenever the clock says.
        m_frame->killTimer(m_frame->TimerId());
    }

    void StopClient()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QTest::qWaitFor([&] { return control(m_sim.controlPort, "USERS").value(0) == "OK 0"; }, kWait));
    }

    bool LoggedIn() const
    {
        return Room() && Room()->State() == StateConnected && !Room()->Params().own.key.empty();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // No pings: the service would have the client answer them whenever its clock says.
        QVERIFY2(m_sim.start({"--no-bots", "--seed", "7", "--ping-interval", "0"}), m_sim.startLine.constData());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void cleanupTestCase() { QCOMPARE(m_sim.stop(), 0); }

    void firstConnectGoesThroughTheDialog()
    {
        QVERIFY(!QFile::exists(QString::fromLatin1(ConfigFile::kDefaultFileName)));
        StartClient();
        // The debug window is open before anything is sent.
        QVERIFY(m_frame->RouteCommand(res::ID_SHOW_DEBUG));
        QVERIFY(Debug());

        ScopedScriptedPrompts prompts;
        const QString web = QStringLiteral("127.0.0.1:%1").arg(m_sim.httpPort);
        const QString chat = QStringLiteral("127.0.0.1:%1").arg(m_sim.chatPort);
        prompts->onModal = [&](QDialog& dialog) {
            auto* settings = qobject_cast<CConnectionDialog*>(&dialog);
            if (!settings)
                return int(QDialog::Rejected);
            settings->show();
            auto edit = [&](int id, const QString& text) {
                settings->findChild<QLineEdit*>(QString::number(id))->setText(text);
            };
            // What a first opening shows: nothing to log in with yet.
            if (settings->List()->GetCount() != 0 || !settings->findChild<QLineEdit*>(QString::number(D::IDC_LOGIN))->text().isEmpty())
                return int(QDialog::Rejected);
            edit(D::IDC_LOGIN, QStringLiteral("demo"));
            edit(D::IDC_ALIAS, QStringLiteral("Pierrot"));
            edit(D::IDC_PASSWORD, QStringLiteral("demo"));
            edit(D::IDC_AGE, QStringLiteral("25"));
            settings->findChild<QComboBox*>(QString::number(D::IDC_SEX))->setCurrentIndex(0);
            edit(D::IDC_TOWN, QStringLiteral("Paris"));
            settings->findChild<QComboBox*>(QString::number(D::IDC_WEB_SERVER))->setEditText(web);
            settings->findChild<QComboBox*>(QString::number(D::IDC_CHAT_SERVER))->setEditText(chat);
            settings->findChild<QPushButton*>(QString::number(D::IDC_OK))->click();
            return settings->result();
        };
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("Connection au Chat"));
        QVERIFY(m_frame->SettingsLoaded());

        // The profile is in Config.ini, first and with the typed servers.
        ConnectionSettings saved;
        QVERIFY(ConfigFile().ReadSettings(ConfigFile::kDefaultFileName, saved));
        QCOMPARE(saved.profiles.size(), std::size_t(1));
        QCOMPARE(saved.profiles[0].login, std::string("demo"));
        QCOMPARE(saved.profiles[0].aliases[0].pseudo, std::string("Pierrot"));
        QCOMPARE(saved.htmlServer, framework::ToCp1252(web));
        QCOMPARE(saved.chatServer, framework::ToCp1252(chat));

        // The connection starts at once and logs in as the alias typed.
        QVERIFY(Room());
        QCOMPARE(Room()->GetWindowKey(), std::string("demo"));
        QVERIFY(QTest::qWaitFor([&] { return LoggedIn(); }, kWait));
        QCOMPARE(Room()->Params().own.pseudo, std::string("Pierrot"));

        // Then into a room.
        RoomInfo france;
        france.name = "France";
        france.number = 1;
        france.kind = 4;
        QVERIFY(Directory());
        Directory()->JoinRoom(france, -1);
        QVERIFY(QTest::qWaitFor([&] { return Room()->Room().name == "France" && !Room()->Members().empty(); }, kWait));
        const QList<QByteArray> users = control(m_sim.controlPort, "USERS");
        QCOMPARE(users.value(0), QByteArray("OK 1"));
        QVERIFY2(users.value(1).contains("\tPierrot\tdemo\tFrance"), users.value(1).constData());

        // The debug window saw the login: the web requests and the greeting in
        // blue, the server's answers in red.
        const QString log = DebugView()->Log()->toPlainText();
        QVERIFY(log.contains(QStringLiteral("POST /scripts/baltop HTTP/1.1")));
        QVERIFY(log.contains(QStringLiteral("HTTP/1.")));
        QVERIFY(log.contains(QStringLiteral("40.France#1.0")));

        // A raw line typed in the debug window reaches the chat server as typed.
        SentLines sent(m_sim.controlPort, m_frame->GetSessionManager(), Room()->GetWindowNumber());
        QVERIFY(sent.Clear());
        DebugView()->findChild<QCheckBox*>(QString::number(CVuroDebugView::IDC_SPACE_TO_TAB))->setChecked(true);
        DebugView()->findChild<QLineEdit*>(QString::number(CVuroDebugView::IDC_INPUT))->setText(QStringLiteral("199"));
        DebugView()->findChild<QPushButton*>(QString::number(CVuroDebugView::IDC_SEND))->click();
        QVERIFY(QTest::qWaitFor([&] { return m_frame->ConnectedCount() == 1; }, kWait));
        QList<QByteArray> lines;
        QVERIFY(sent.Settle(&lines));
        QCOMPARE(lines, QList<QByteArray>{"199"});
        StopClient();
    }

    void theNextStartUsesTheSavedProfile()
    {
        StartClient();
        ScopedScriptedPrompts prompts;
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QVERIFY(prompts->shown.empty());
        QVERIFY(QTest::qWaitFor([&] { return LoggedIn(); }, kWait));
        QCOMPARE(Room()->Params().own.pseudo, std::string("Pierrot"));

        // The settings command shows that profile as the default one.
        prompts->onModal = [&](QDialog& dialog) {
            auto* settings = qobject_cast<CConnectionDialog*>(&dialog);
            if (settings && settings->List()->GetCount() == 1
                && framework::FromCp1252(settings->List()->GetText(0)) == QStringLiteral("Pierrot (Défaut)"))
                settings->findChild<QPushButton*>(QString::number(D::IDC_CANCEL))->click();
            return dialog.result();
        };
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECTION_SETTINGS));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        // Cancelled before anything was applied: the next connection reads Config.ini again.
        QVERIFY(!m_frame->SettingsLoaded());
        StopClient();
    }
};

QTEST_MAIN(TestSettingsEndToEnd)
#include "tst_settings_e2e.moc"
