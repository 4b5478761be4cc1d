// The chat logs that the room and private windows leave on disk, with the
// names a hostile server may send for its rooms and its users.
#include "app/ChatLogger.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "logs/ChatLog.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using framework::ChatOptions;

class TestChatLogger : public QObject {
    Q_OBJECT

    // Every file under root, relative to it.
    static QStringList FilesUnder(const QString& root)
    {
        QStringList files;
        // Hidden and System entries are included, so a dot file or a special file written anywhere
        // below the root is counted too.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        // Sorted, so that comparisons do not depend on the order in which the directory is walked.
        files.sort();
        return files;
    }

    static QString ReadAll(const QString& path)
    {
        QFile file(path);
        // An unreadable file gives an empty string, which makes the contains checks fail instead
        // of stopping the test.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // Test mode keeps standard locations apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // ChatOptions::Instance is shared by every test, so the option turned off in
    // optionOffWritesNothing is turned back on after each test.
    void cleanup() { ChatOptions::Instance().Set(ChatOptions::ChatLogsOption, true); }

    void hostileNamesStayInTheLogsFolder_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QByteArray>("roomName");
        QTest::addColumn<QByteArray>("pseudo");
        QTest::newRow("plain") << QByteArray("demo") << QByteArray("France") << QByteArray("Alice");
        // A room name and a pseudo that climb out of the folder when they are used as paths.
        QTest::newRow("parent folders") << QByteArray("demo") << QByteArray("../../../escaped")
                                        << QByteArray("../../escaped");
        QTest::newRow("separators") << QByteArray("demo") << QByteArray("a/b\\c") << QByteArray("/tmp/x");
        // The identity also names a folder, so ".." is tried there too.
        QTest::newRow("dots only") << QByteArray("..") << QByteArray("..") << QByteArray(".");
        // 400-byte names, longer than many file systems allow in one path component.
        QTest::newRow("long") << QByteArray("demo") << QByteArray(400, 'r') << QByteArray(400, 'p');
    }
    void hostileNamesStayInTheLogsFolder()
    {
        QFETCH(QByteArray, identity);
        QFETCH(QByteArray, roomName);
        QFETCH(QByteArray, pseudo);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString data = top.filePath("data");
        {
            // The identity provider returns the row's identity for any window number, and no
            // handler is given for write failures.
            CChatLogger logger(data, [&](int) { return identity.toStdString(); }, {});
            CVuroSalonDoc room;
            // The room and the dialogue share the number 1025 but must still end up in files of
            // their own.
            room.SetWindowNumber(1025);
            room.SetWindowKey(identity.toStdString());
            logger.Watch(&room);
            RoomInfo info;
            info.name = roomName.toStdString();
            info.number = 1;
            room.OnRoomEntered(info);
            ChatUser bob;
            bob.key = "b1";
            bob.pseudo = "Bob";
            room.OnRoomMessage(bob, 0, 2, "dans le salon");

            CVuroPVDoc dialogue;
            dialogue.SetWindowNumber(1025);
            dialogue.SetWindowKey("a1");
            logger.Watch(&dialogue);
            ChatUser partner;
            partner.key = "a1";
            partner.pseudo = pseudo.toStdString();
            dialogue.OnUserInfo(partner);
            dialogue.OnPrivateMessage(false, 0, 2, "en prive");
        } // the logger's end writes everything

        const QStringList files = FilesUnder(top.path());
        // One file for the room and one for the dialogue, and nothing written anywhere else under
        // the temporary folder.
        QCOMPARE(files.size(), 2);
        for (const QString& file : files)
            QVERIFY2(file.startsWith(QStringLiteral("data/logs/") + CChatLog::SafeName(identity.toStdString()) + '/')
                         && !file.split('/').contains(QStringLiteral("..")) && file.count('/') == 3,
                     qPrintable(file));
        QStringList texts;
        for (const QString& file : files)
            texts << ReadAll(top.filePath(file));
        const QString all = texts.join('\n');
        QVERIFY2(all.contains(QStringLiteral("Bob")) && all.contains(QStringLiteral("dans le salon")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("en prive")), qPrintable(all));
        // Room and dialogue in files of their own.
        QVERIFY(texts[0].contains(QStringLiteral("dans le salon")) != texts[1].contains(QStringLiteral("dans le salon")));
    }

    void optionOffWritesNothing()
    {
        // Turned back on by cleanup.
        ChatOptions::Instance().Set(ChatOptions::ChatLogsOption, false);
        QTemporaryDir top;
        {
            CChatLogger logger(top.path(), [](int) { return std::string("demo"); }, {});
            CVuroSalonDoc room;
            room.SetWindowKey("demo");
            logger.Watch(&room);
            // Even with a line to log, nothing should be created, not even the folders.
            room.AddNotice("une ligne", false);
        }
        // An empty list: not a single file anywhere under the root.
        QCOMPARE(FilesUnder(top.path()), QStringList());
    }

    void aFailedWriteIsToldOnce()
    {
        QTemporaryDir top;
        // A file where the logs folder should be: nothing can be written below it.
        QFile blocker(top.filePath("logs"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QStringList told;
        CChatLogger logger(top.path(), [](int) { return std::string("demo"); },
                           [&](const QString& message) { told << message; });
        CVuroSalonDoc room;
        room.SetWindowKey("demo");
        logger.Watch(&room);
        // Two notices, each flushed, give two failed writes.
        room.AddNotice("une", false);
        logger.FlushAll();
        room.AddNotice("deux", false);
        // Both writes fail, yet the handler hears of it only once.
        logger.FlushAll();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.front().startsWith(QStringLiteral("Impossible d'écrire le journal")), qPrintable(told.front()));
    }
};

QTEST_MAIN(TestChatLogger)
#include "tst_chatlogger.moc"
