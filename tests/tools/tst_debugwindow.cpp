// The debug window in the real main window: opened by its hidden key, it shows
// traffic cleaned and coloured, sends raw bytes on the first chat connection
// (a loopback server of the test stands at the other end), sends a file line
// by line, pauses, saves and clears its log, and grows with its window.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChatRichEdit.h"
#include "chat/ChildFrame.h"
#include "config/FileHelpers.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "net/ChatSessionManager.h"
#include "res/Resource.h"
#include "tools/VuroDebugDoc.h"
#include "tools/VuroDebugView.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using framework::ScopedScriptedPrompts;
using V = CVuroDebugView;

namespace {

constexpr int kWait = 5000;

// One line of the log: its text and the colour of its first character.
struct LogLine {
    QString text;
    QColor colour;
};

std::vector<LogLine> LogLines(const CChatRichEdit* log)
{
    std::vector<LogLine> lines;
    const CChatTextModel& model = log->Model();
    for (int i = 0; i < model.LineCount(); ++i) {
        const ChatTextLine& line = model.Line(i);
        QColor colour;
        if (!line.text.isEmpty())
            colour = log->FormatAt(model.LineStart(i)).colour;
        lines.push_back({line.text, colour});
    }
    return lines;
}

QStringList LogTexts(const CChatRichEdit* log)
{
    QStringList texts;
    for (const LogLine& line : LogLines(log))
        texts << line.text;
    return texts;
}

} // namespace

class TestDebugWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_received;

    CVuroDebugDoc* Debug() const
    {
        return qobject_cast<CVuroDebugDoc*>(m_frame->FindDocument(m_frame->templates.debug, 100, {}, false));
    }
    V* View() const { return qobject_cast<V*>(Debug()->Views().front()); }
    template <class W>
    W* Get(int id) const
    {
        return qobject_cast<W*>(View()->Control(id));
    }
    void Click(int id) const { Get<QPushButton>(id)->click(); }

    V* Open()
    {
        m_frame->RouteCommand(res::ID_SHOW_DEBUG);
        return Debug() ? View() : nullptr;
    }

    // A chat connection whose socket reaches the test's server; returns once
    // the server holds the connection's first request.
    bool ConnectToServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, this, [this] { m_received += m_peer->readAll(); });
        });
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        const int id = sessions->CreateConnection();
        SessionParams params;
        params.login = "demo";
        params.password = "demo";
        params.htmlServer = "127.0.0.1:" + std::to_string(m_server.serverPort());
        params.chatServer = params.htmlServer;
        if (!sessions->Connect(params, id))
            return false;
        if (!QTest::qWaitFor([&] { return m_received.endsWith("&TZ=0"); }, kWait)) {
            qWarning("received: %s", m_received.constData());
            return false;
        }
        m_received.clear();
        return true;
    }

    // Waits until the server has received exactly that many bytes.
    QByteArray ReceivedAfterWriting(int size)
    {
        if (!QTest::qWaitFor([&] { return m_received.size() >= size; }, kWait))
            qWarning("only %d bytes arrived", int(m_received.size()));
        return m_received;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        m_received.clear();
        m_peer = nullptr;
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.close();
        m_server.disconnect();
    }

    void theHiddenKeyOpensOneWindow()
    {
        // Traffic before the window exists is dropped and opens nothing.
        m_frame->OnDataReceived("100\n");
        QVERIFY(!Debug());
        QVERIFY(m_frame->CommandState(res::ID_SHOW_DEBUG).enabled);
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(Debug());
        QCOMPARE(Debug()->GetWindowNumber(), 100);
        QCOMPARE(Debug()->GetWindowKey(), std::string());
        QCOMPARE(Debug()->GetTitle(), QStringLiteral("Fenêtre de déboguage"));
        auto* frame = qobject_cast<CChildFrame*>(m_frame->ActiveFrame());
        QVERIFY(frame);
        QCOMPARE(frame->WindowKind(), 0);
        QVERIFY(LogTexts(View()->Log()).isEmpty());
        QCOMPARE(Get<QPushButton>(V::IDC_SEND)->text(), QStringLiteral("Send"));
        QCOMPARE(Get<QCheckBox>(V::IDC_SPACE_TO_TAB)->text(), QStringLiteral("Space->Tab"));
        QVERIFY(View()->Log()->isReadOnly());

        // Again: the same window comes forward.
        CVuroDebugDoc* first = Debug();
        QVERIFY(m_frame->RouteCommand(res::ID_SHOW_DEBUG));
        QCOMPARE(m_frame->templates.debug->Documents().size(), std::size_t(1));
        QCOMPARE(m_frame->GetActiveDocument(), first);

        // Closing it closes the document; reopening starts afresh.
        m_frame->OnDataSent("x\n");
        Get<QCheckBox>(V::IDC_STOP)->setChecked(true);
        m_frame->ActiveFrame()->close();
        QVERIFY(!Debug());
        QVERIFY(Open());
        QVERIFY(LogTexts(View()->Log()).isEmpty());
        QVERIFY(!View()->IsStopped() && !View()->SpacesToTabs());
        QVERIFY(!Get<QCheckBox>(V::IDC_STOP)->isChecked());
    }

    void trafficIsCleanedAndColoured_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("sent line: tab dotted, LF kept")
            << true << QByteArray("70\t0101\tBonjour\n") << QStringList{"70.0101.Bonjour", ""};
        QTest::newRow("received block of two lines")
            << false << QByteArray("85\t-1\n330\r\n") << QStringList{"85.-1", "330.", ""};
        QTest::newRow("accented and high bytes")
            << false << QByteArray("Ville=B\xe9ziers \xc3\xa9\x80\xff") << QStringList{"Ville=B.ziers ...."};
        QTest::newRow("control bytes")
            << false << QByteArray("a\x01\x1b\x7f" "b\x00z", 7) << QStringList{"a..\x7f" "b.z"};
    }

    void trafficIsCleanedAndColoured()
    {
        QFETCH(bool, sent);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QVERIFY(Open());
        QVERIFY(!Debug()->IsModified());
        const std::string text = bytes.toStdString();
        if (sent)
            m_frame->OnDataSent(text);
        else
            m_frame->OnDataReceived(text);
        const std::vector<LogLine> shown = LogLines(View()->Log());
        QCOMPARE(LogTexts(View()->Log()), lines);
        QCOMPARE(shown.front().colour, QColor(sent ? Qt::blue : Qt::red));
        // The window's tab shows the activity.
        QVERIFY(Debug()->IsModified());
    }

    void sendWritesRawBytesOnTheFirstConnection()
    {
        QVERIFY(Open());
        // No connection: the edit empties, nothing is sent, nothing breaks.
        QLineEdit* input = Get<QLineEdit>(V::IDC_INPUT);
        input->setText(QStringLiteral("seul"));
        Click(V::IDC_SEND);
        QVERIFY(input->text().isEmpty());
        QVERIFY(LogTexts(View()->Log()).isEmpty());

        QVERIFY(ConnectToServer());
        View()->Log()->Clear();
        input->setText(QStringLiteral("70 01 Salut à tous"));
        Click(V::IDC_SEND);
        QVERIFY(input->text().isEmpty());
        QCOMPARE(ReceivedAfterWriting(19), QByteArray("70 01 Salut \xe0 tous\n"));

        // Space->Tab, and Enter in the edit sends as the default button does.
        Get<QCheckBox>(V::IDC_SPACE_TO_TAB)->setChecked(true);
        QVERIFY(View()->SpacesToTabs());
        input->setText(QStringLiteral("40 France#1 0"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(ReceivedAfterWriting(19 + 14), QByteArray("70 01 Salut \xe0 tous\n40\tFrance#1\t0\n"));
        // An empty edit sends a lone line feed.
        Click(V::IDC_SEND);
        QCOMPARE(ReceivedAfterWriting(34), QByteArray("70 01 Salut \xe0 tous\n40\tFrance#1\t0\n\n"));
        // What went out shows in blue, as sent.
        const std::vector<LogLine> shown = LogLines(View()->Log());
        QCOMPARE(LogTexts(View()->Log()), (QStringList{"70 01 Salut . tous", "", "40.France#1.0", "", "", ""}));
        QCOMPARE(shown.front().colour, QColor(Qt::blue));
    }

    void stopPausesSendingAndTheLog()
    {
        QVERIFY(Open());
        QVERIFY(ConnectToServer());
        View()->Log()->Clear();
        m_frame->OnDataReceived("avant\n");
        Get<QCheckBox>(V::IDC_STOP)->setChecked(true);
        QVERIFY(View()->IsStopped());
        QLineEdit* input = Get<QLineEdit>(V::IDC_INPUT);
        input->setText(QStringLiteral("99"));
        Click(V::IDC_SEND);
        // Neither sent nor emptied; traffic meanwhile is lost.
        QCOMPARE(input->text(), QStringLiteral("99"));
        m_frame->OnDataReceived("pendant\n");
        Get<QCheckBox>(V::IDC_STOP)->setChecked(false);
        m_frame->OnDataReceived("apr\xe8s\n");
        // Writes arrive in order: had the first Send gone out, it would come first.
        input->setText(QStringLiteral("88"));
        Click(V::IDC_SEND);
        QVERIFY(QTest::qWaitFor([&] { return m_received.endsWith("88\n"); }, kWait));
        QCOMPARE(m_received, QByteArray("88\n"));
        QCOMPARE(LogTexts(View()->Log()), (QStringList{"avant", "", "apr.s", "", "88", ""}));
    }

    void sendAFile()
    {
        QVERIFY(Open());
        QVERIFY(ConnectToServer());
        const QString name = m_dir.filePath(QStringLiteral("lignes.txt"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("92\r\n94\n\xe9t\xe9");
        file.close();

        ScopedScriptedPrompts prompts;
        prompts->fileAnswers = {name};
        // Works while stopped too.
        Get<QCheckBox>(V::IDC_STOP)->setChecked(true);
        Click(V::IDC_SEND_FILE);
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown.front().kind, QStringLiteral("open"));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("Message.txt"));
        // Three writes, no line feed between or after them, bytes unchanged.
        QCOMPARE(ReceivedAfterWriting(7), QByteArray("9294\xe9t\xe9"));
        Get<QCheckBox>(V::IDC_STOP)->setChecked(false);

        // Each write shows as its own sent line.
        View()->Log()->Clear();
        prompts->fileAnswers = {name};
        Click(V::IDC_SEND_FILE);
        QCOMPARE(LogTexts(View()->Log()), (QStringList{"92", "94", ".t."}));

        // A file that cannot be opened, and a cancelled dialog.
        prompts->shown.clear();
        prompts->fileAnswers = {m_dir.filePath(QStringLiteral("absent.txt")), m_dir.path()};
        Click(V::IDC_SEND_FILE);
        Click(V::IDC_SEND_FILE);
        Click(V::IDC_SEND_FILE);
        QCOMPARE(prompts->Messages(), (QStringList{"Enable to write file !", "Enable to write file !"}));
        QCOMPARE(prompts->shown.size(), std::size_t(5));
        QCOMPARE(ReceivedAfterWriting(14), QByteArray("9294\xe9t\xe9" "9294\xe9t\xe9"));
    }

    void saveAndClear()
    {
        QVERIFY(Open());
        m_frame->OnDataSent("92\n");
        m_frame->OnDataReceived("90\tFrance\r\n");
        ScopedScriptedPrompts prompts;
        const QString name = m_dir.filePath(QStringLiteral("journal.txt"));
        prompts->fileAnswers = {name};
        Click(V::IDC_SAVE);
        QCOMPARE(prompts->shown.front().kind, QStringLiteral("save"));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("VuroSave.txt"));
        QFile saved(name);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("92\r\n\r\n90.France.\r\n\r\n"));
        saved.close();

        // Saved after "Clear": an empty file, written over the old one.
        Click(V::IDC_CLEAR);
        QVERIFY(LogTexts(View()->Log()).isEmpty());
        prompts->fileAnswers = {name};
        Click(V::IDC_SAVE);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray());

        // Cancelled, then a place where no file can be made.
        prompts->shown.clear();
        prompts->fileAnswers = {QString(), m_dir.filePath(QStringLiteral("absent/journal.txt"))};
        Click(V::IDC_SAVE);
        Click(V::IDC_SAVE);
        QCOMPARE(prompts->Messages(), QStringList{"Enable to write file !"});
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("absent"))));
    }

    // A save that cannot be finished (the disk is full) leaves the file saved
    // before as it was, and nothing beside it; with room again it goes through.
    void failedSaveKeepsTheOldFile()
    {
        QVERIFY(Open());
        for (int i = 0; i < 20; ++i)
            m_frame->OnDataReceived("90\tFrance\tune ligne assez longue\r\n");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sauvegarde")));
        const QString folder = m_dir.filePath(QStringLiteral("sauvegarde"));
        const QString name = folder + QStringLiteral("/journal.txt");
        QVERIFY(WriteBytes(name, "ancien journal\r\n"));
        ScopedScriptedPrompts prompts;
        prompts->fileAnswers = {name};
        {
            FileSizeLimit limit(100);
            QVERIFY(limit.ok());
            Click(V::IDC_SAVE);
        }
        QCOMPARE(prompts->Messages(), QStringList{"Enable to write file !"});
        QCOMPARE(ReadBytes(name), QByteArray("ancien journal\r\n"));
        QCOMPARE(FilesIn(folder), QStringList{"journal.txt"});

        prompts->fileAnswers = {name};
        Click(V::IDC_SAVE);
        QCOMPARE(prompts->Messages().size(), 1);
        QCOMPARE(ReadBytes(name), QByteArray("90.France.une ligne assez longue.\r\n\r\n").repeated(20));
        QCOMPARE(FilesIn(folder), QStringList{"journal.txt"});
    }

    // A pipe takes the log as it comes and stays a pipe; one that nobody
    // reads gives the message at once rather than a window waiting for ever.
    void saveIntoAPipe()
    {
        QVERIFY(Open());
        m_frame->OnDataReceived("90\tFrance\r\n");
        const QString name = m_dir.filePath(QStringLiteral("tube"));
        const QByteArray path = QFile::encodeName(name);
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        auto remove = qScopeGuard([&] { QFile::remove(name); });
        ScopedScriptedPrompts prompts;
        prompts->fileAnswers = {name};
        Click(V::IDC_SAVE);
        QCOMPARE(prompts->Messages(), QStringList{"Enable to write file !"});

        const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        auto closeReader = qScopeGuard([&] { ::close(reader); });
        prompts->fileAnswers = {name};
        Click(V::IDC_SAVE);
        QCOMPARE(prompts->Messages().size(), 1);
        QByteArray received(4096, '\0');
        const ssize_t n = ::read(reader, received.data(), std::size_t(received.size()));
        QCOMPARE(received.left(int(std::max<ssize_t>(n, 0))), QByteArray("90.France.\r\n\r\n"));
        struct stat info {};
        QVERIFY(::lstat(path.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QVERIFY(FilesIn(m_dir.path()).filter(QStringLiteral("tube")) == QStringList{"tube"});
    }

    void theLogGrowsWithTheWindow()
    {
        QVERIFY(Open());
        framework::MdiChildFrame* frame = m_frame->ActiveFrame();
        frame->showNormal();
        QWidget* form = View()->Form();
        const QSize minimum = form->minimumSize();
        // At the minimum size the group frames the form with equal margins.
        form->resize(minimum);
        const QRect group = Get<QWidget>(V::IDC_GROUP)->geometry();
        QCOMPARE(minimum, QSize(group.right() + 1 + group.left(), group.bottom() + 1 + group.top()));
        // Then 100 by 60 pixels larger.
        const QRect log = Get<QWidget>(V::IDC_LOG)->geometry();
        const QRect input = Get<QWidget>(V::IDC_INPUT)->geometry();
        const QRect stop = Get<QWidget>(V::IDC_STOP)->geometry();
        const QRect send = Get<QWidget>(V::IDC_SEND)->geometry();
        const QRect label = Get<QWidget>(V::IDC_INPUT_LABEL)->geometry();
        form->resize(minimum + QSize(100, 60));
        QCOMPARE(Get<QWidget>(V::IDC_LOG)->geometry(), log.adjusted(0, 0, 100, 60));
        QCOMPARE(Get<QWidget>(V::IDC_INPUT)->geometry(), input.adjusted(0, 60, 100, 60));
        QCOMPARE(Get<QWidget>(V::IDC_INPUT_LABEL)->geometry(), label.adjusted(0, 60, 100, 60));
        QCOMPARE(Get<QWidget>(V::IDC_STOP)->geometry(), stop.translated(0, 60));
        QCOMPARE(Get<QWidget>(V::IDC_SEND)->geometry(), send.translated(100, 60));
        // Smaller than the minimum: the controls keep their places.
        form->resize(minimum - QSize(50, 50));
        QCOMPARE(Get<QWidget>(V::IDC_SEND)->geometry(), send);
    }
};

QTEST_MAIN(TestDebugWindow)
#include "tst_debugwindow.moc"
