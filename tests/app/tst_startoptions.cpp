// The program's own command line: what it reads, what --help and --version
// print (on a terminal, with no display), and the user's configuration folder.
#include "app/StartOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks option parsing and the configuration folder in-process. It also runs the built program at
// VUROCLIENT3_PATH to see what it does at start.
class TestStartOptions : public QObject {
    Q_OBJECT
private slots:
    // Application names are set once before any case, since the expected configuration folder path
    // in later cases is built under them.
    void initTestCase() { SetApplicationNames(); }
    void parse_data();
    void parse();
    void userConfigFolder();
    void userConfigFolderThatCannotBeMade();
    void answersOnATerminal_data();
    void answersOnATerminal();
    void startsInTheUserConfigFolder();
};

void TestStartOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("userConfig");
    QTest::newRow("nothing") << QStringList{} << false << false << false;
    QTest::newRow("a file name") << QStringList{"Notes.txt"} << false << false << false;
    // "-p" and the file after it set none of the three flags, so parsing leaves the framework's
    // own options alone.
    QTest::newRow("the framework's print flag") << QStringList{"-p", "Notes.txt"} << false << false << false;
    QTest::newRow("--help") << QStringList{"--help"} << true << false << false;
    QTest::newRow("-h") << QStringList{"-h"} << true << false << false;
    QTest::newRow("--version") << QStringList{"--version"} << false << true << false;
    QTest::newRow("-v") << QStringList{"-v"} << false << true << false;
    QTest::newRow("--user-config and a file") << QStringList{"--user-config", "Notes.txt"} << false << false << true;
    // An unrecognised option is skipped rather than stopping the parse: the "--version" after it
    // still counts.
    QTest::newRow("an unknown option is no error") << QStringList{"--bogus", "--version"} << false << true << false;
}

void TestStartOptions::parse()
{
    QFETCH(QStringList, arguments);
    // ParseStartOptions takes the whole argument list with the program name first, as a real
    // command line has it.
    arguments.prepend("vuroclient3");
    const StartOptions options = ParseStartOptions(arguments);
    QTEST(options.help, "help");
    QTEST(options.version, "version");
    QTEST(options.userConfig, "userConfig");
}

void TestStartOptions::userConfigFolder()
{
    QTemporaryDir home;
    // EnterUserConfigFolder changes the process's working directory. The old one is kept so it can
    // be restored at the end and later cases run from where they started.
    const QString before = QDir::currentPath();
    // The configuration home is pointed into the temporary folder. The folder made below it is
    // config/VuroClient3/VuroClient3.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QString folder, error;
    QVERIFY2(EnterUserConfigFolder(folder, error), qPrintable(error));
    QCOMPARE(folder, home.filePath("config/VuroClient3/VuroClient3"));
    QVERIFY(QDir(folder).exists());
    // Compared through canonicalPath because the current path comes back resolved, and the
    // temporary path may include links.
    QCOMPARE(QDir::currentPath(), QDir(folder).canonicalPath());
    // Already there: entered again.
    QVERIFY(EnterUserConfigFolder(folder, error));
    QDir::setCurrent(before);
    qunsetenv("XDG_CONFIG_HOME");
}

void TestStartOptions::userConfigFolderThatCannotBeMade()
{
    QTemporaryDir home;
    const QString before = QDir::currentPath();
    QFile file(home.filePath("taken"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file sits where the configuration home should be, so the folder cannot be created
    // beneath it.
    qputenv("XDG_CONFIG_HOME", home.filePath("taken").toLocal8Bit());  // a file, not a folder
    QString folder, error;
    QVERIFY(!EnterUserConfigFolder(folder, error));
    // On failure the message names the folder it tried, and the working directory stays where it
    // was.
    QVERIFY(error.contains(folder));
    QCOMPARE(QDir::currentPath(), before);
    qunsetenv("XDG_CONFIG_HOME");
}

void TestStartOptions::answersOnATerminal_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // VURO_VERSION is joined to the literal at compile time. The whole "--version" output, newline
    // included, must match exactly.
    QTest::newRow("--version") << "--version" << "vuroclient3 " VURO_VERSION "\n";
    QTest::newRow("--help") << "--help" << "--user-config";
}

// No display and no platform chosen: the program answers and ends before
// it needs one.
void TestStartOptions::answersOnATerminal()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the program has no display to open. A normal exit with code 0
    // therefore shows it answered before creating any window.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.start(VUROCLIENT3_PATH, {option});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    // "--version" output is compared whole. For "--help" only the new option and the French usage
    // line are required.
    if (option == "--version")
        QCOMPARE(out, expected);
    else
        QVERIFY2(out.contains(expected) && out.contains("Utilisation : vuroclient3"), qPrintable(out));
}

// Started with --user-config from another folder, the client makes the
// user's configuration folder and works there: the Config.ini it reads is
// that folder's.
void TestStartOptions::startsInTheUserConfigFolder()
{
    QTemporaryDir home;
    const QString folder = home.filePath("config/VuroClient3/VuroClient3");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // The offscreen platform lets the full client start and keep running without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    // The program starts from the temporary root, which is not the configuration folder, so a
    // change of directory can be seen.
    program.setWorkingDirectory(home.path());
    program.start(VUROCLIENT3_PATH, {"--user-config"});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).exists(), 60000);
    // Reads the child's current directory from /proc (Linux only), retrying for up to 60 seconds
    // until it matches the created folder.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(QString("/proc/%1/cwd").arg(program.processId())).canonicalFilePath(),
                              QDir(folder).canonicalPath(), 60000);
    QCOMPARE(program.state(), QProcess::Running);
    // The client does not end by itself, so it is killed once the checks are done.
    program.kill();
    program.waitForFinished();
    // No Config.ini appears in the starting folder: the client looked for its configuration in the
    // user folder instead.
    QVERIFY(!QFile::exists(home.filePath("Config.ini")));
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
