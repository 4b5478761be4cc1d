// A flooded room, end to end: the client (offscreen, its main window shown)
// logs in to razovevo-sim over loopback and joins a room; the service then
// writes room messages of 60 characters to it as fast as it reads them (the
// bench feeds the service's control port, keeping about 1.5 MB in flight).
// Measured from the first byte to the last line shown in the room window:
// the process's CPU time per 100 000 lines, lines per second, the RSS at the
// start, when the window first holds its cap of lines and at the end (with
// its least and greatest value after the cap), how often the text repainted,
// the longest pause of the event loop, and how long keys typed into the
// input line during the flood waited.
//
// Each run floods plain lines, then rainbow lines, then wave lines (rainbow
// and wave as a ratio to plain), and, in the same run, the two baselines:
// the same bytes through the network path alone (a bare connection table
// whose room-message event does nothing), and a bare QPlainTextEdit that
// appends the same text, capped at the same number of lines.
//
//   QT_QPA_PLATFORM=offscreen build/bench/flood_bench [lines] [runs]
//
// FLOOD_BENCH_TRACE=1 prints the progress and the RSS at every tick.
#include "ProcessMemory.h"
#include "SimHarness.h"
#include "support/DemoProfile.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "framework/DocTemplate.h"
#include "lists/VuroSalonsDoc.h"
#include "net/ChatSessionManager.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSenders = 40;
constexpr int kChunkLines = 1000;     // lines per control command
constexpr int kLinesInFlight = 20000; // at most this many written and not yet read
constexpr int kTickMs = 5;
constexpr int kKeyEveryMs = 100;
constexpr int kWaitMs = 20000;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Kind { Plain, Rainbow, Wave };

const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::Rainbow: return "rainbow";
    case Kind::Wave: return "wave";
    }
    return "?";
}

// The 60 characters of message i (UTF-8, as on the wire); its number leads,
// so that whoever reads it knows how far the flood has come.
std::string MessageText(int i)
{
    std::string text = "message " + std::to_string(i) + " : on parle de tout et de rien ici, \xc3\xa9t\xc3\xa9 ";
    text.resize(61, '.'); // 60 characters: "é" takes two bytes
    return text;
}

int MessageNumber(const std::string& text)
{
    return text.rfind("message ", 0) == 0 ? std::atoi(text.c_str() + 8) : -1;
}

// "mmcc": speaking mode and palette colour.
std::string Style(Kind kind, int i)
{
    char style[8];
    switch (kind) {
    case Kind::Plain: std::snprintf(style, sizeof style, "01%02d", i % 11); break;
    case Kind::Rainbow: std::snprintf(style, sizeof style, "0111"); break;
    case Kind::Wave: std::snprintf(style, sizeof style, "03%02d", i % 11); break;
    }
    return style;
}

std::string RoomLine(Kind kind, int i)
{
    const int sender = i % kSenders;
    return "70\tb" + std::to_string(sender) + "\t0\tMembre" + std::to_string(sender) + "\t" + Style(kind, i) +
           MessageText(i) + "\n";
}

// The control commands that write messages [base, base + lines) to one
// user, kChunkLines at a time. Each series of a run has numbers of its own,
// so that the end of one is never taken for the end of the next.
std::vector<QByteArray> FloodCommands(const QByteArray& user, Kind kind, int lines, int base)
{
    std::vector<QByteArray> commands;
    for (int first = 0; first < lines; first += kChunkLines) {
        QByteArray command = "SENDRAW " + user + " ";
        for (int i = first; i < std::min(lines, first + kChunkLines); ++i)
            for (const char c : RoomLine(kind, base + i)) {
                if (c == '\n')
                    command += "\\n";
                else if (c == '\\')
                    command += "\\\\";
                else
                    command += c;
            }
        commands.push_back(command + "\n");
    }
    return commands;
}

struct Figures {
    double cpu = 0;
    double wall = 0;
    long rssStart = 0;
    long rssCap = -1;
    long rssEnd = 0;
    long rssLowAfterCap = 0;
    long rssHighAfterCap = 0;
    int paints = 0;
    double longestPauseMs = 0;
    int keysSent = 0;
    int keysTyped = 0;
    double keyWaitMedianMs = 0;
    double keyWaitMaxMs = 0;
    bool complete = false;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts paints of a widget and the wait of posted key presses.
class Watcher : public QObject {
public:
    QElapsedTimer clock;
    int paints = 0;
    std::vector<double> postedAt;
    std::vector<double> waits;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::KeyPress && waits.size() < postedAt.size())
            waits.push_back(clock.nsecsElapsed() / 1e6 - postedAt[waits.size()]);
        return false;
    }
};

// Feeds the commands to the control port while the reader keeps up, and
// watches the event loop; returns when the reader has the last line.
Figures Flood(quint16 controlPort, const std::vector<QByteArray>& commands, int lines,
              const std::function<int()>& linesRead, const std::function<int()>& linesHeld,
              QWidget* painted, QWidget* input)
{
    QTcpSocket control;
    control.connectToHost(QStringLiteral("127.0.0.1"), controlPort);
    Figures figures;
    if (!control.waitForConnected(kWaitMs))
        return figures;
    QObject::connect(&control, &QTcpSocket::readyRead, &control, [&] { control.readAll(); });

    Watcher watcher;
    if (painted)
        painted->installEventFilter(&watcher);
    if (input)
        input->installEventFilter(&watcher);

    std::size_t next = 0;
    QEventLoop loop;
    QTimer tick;
    double lastTick = 0;
    double lastKey = 0;
    figures.rssStart = RssKiB();
    const double cpuStart = CpuSeconds();
    watcher.clock.start();
    auto feed = [&] {
        while (next < commands.size() && int(next) * kChunkLines - linesRead() < kLinesInFlight)
            control.write(commands[next++]);
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = watcher.clock.nsecsElapsed() / 1e6;
        figures.longestPauseMs = std::max(figures.longestPauseMs, now - lastTick);
        lastTick = now;
        if (qEnvironmentVariableIsSet("FLOOD_BENCH_TRACE"))
            std::fprintf(stderr, "%.0f ms: sent %zu, read %d, held %d, RSS %ld KiB\n", now, next * kChunkLines,
                         linesRead(), linesHeld(), RssKiB());
        if (linesRead() >= lines - 1) {
            loop.quit();
            return;
        }
        feed();
        if (figures.rssCap >= 0) {
            const long rss = RssKiB();
            figures.rssLowAfterCap = std::min(figures.rssLowAfterCap, rss);
            figures.rssHighAfterCap = std::max(figures.rssHighAfterCap, rss);
        } else if (linesHeld() >= int(kMaxChatLines)) {
            figures.rssCap = figures.rssLowAfterCap = figures.rssHighAfterCap = RssKiB();
        }
        if (input && now - lastKey >= kKeyEveryMs) {
            lastKey = now;
            watcher.postedAt.push_back(now);
            QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
            QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, {}, QStringLiteral("x")));
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(600000);
    feed();
    tick.start(kTickMs);
    loop.exec();
    figures.cpu = CpuSeconds() - cpuStart;
    figures.wall = watcher.clock.nsecsElapsed() / 1e9;
    figures.rssEnd = RssKiB();
    figures.complete = linesRead() >= lines - 1;
    QCoreApplication::processEvents(); // the last keys arrive
    figures.paints = watcher.paints;
    figures.keysSent = int(watcher.postedAt.size());
    figures.keysTyped = int(watcher.waits.size());
    figures.keyWaitMedianMs = Median(watcher.waits);
    figures.keyWaitMaxMs = watcher.waits.empty() ? 0 : *std::max_element(watcher.waits.begin(), watcher.waits.end());
    if (painted)
        painted->removeEventFilter(&watcher);
    if (input)
        input->removeEventFilter(&watcher);
    return figures;
}

// The network path alone: the connection table with nothing behind it.
class BareTable : public CChatSessionManager {
public:
    int lastNumber = 0;
    void OnRoomMessage(const ChatUser&, int, int, const std::string& text, int) override
    {
        lastNumber = std::max(lastNumber, MessageNumber(text));
    }
};

// The client's room window, logged in to the service.
struct Client {
    CSessionFrame* frame = nullptr;
    CVuroSalonDoc* Room() const
    {
        const auto& docs = frame->templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    CVuroSalonView* View() const { return qobject_cast<CVuroSalonView*>(Room()->Views().front()); }
    int LastNumber() const
    {
        const CVuroSalonDoc* room = Room();
        return room && !room->Lines().empty() ? MessageNumber(room->Lines().back().text) : 0;
    }
};

bool ConnectAndJoin(Client& client)
{
    if (!client.frame->RouteCommand(res::ID_CONNECT_NEW_ROOM))
        return false;
    if (!QTest::qWaitFor(
            [&] {
                return client.Room() && client.Room()->State() == StateConnected &&
                       !client.Room()->Params().own.key.empty();
            },
            kWaitMs))
        return false;
    auto* directory = qobject_cast<CVuroSalonsDoc*>(
        client.frame->FindDocument(client.frame->templates.roomDirectory, 300, {}, false));
    if (!directory)
        return false;
    RoomInfo france;
    france.name = "France";
    france.number = 1;
    france.kind = 4;
    directory->JoinRoom(france, -1);
    if (!QTest::qWaitFor([&] { return client.Room()->Room().name == "France"; }, kWaitMs))
        return false;
    client.frame->ActivateWindow(client.Room());
    // The room as a user following a busy room has it: the whole main window.
    for (QWidget* w = client.View(); w && w != client.frame; w = w->parentWidget())
        if (w->inherits("QMdiSubWindow"))
            w->showMaximized();
    return true;
}

double PlainTextAppend(const std::vector<QString>& texts, QSize size, long& rssEnd)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setMaximumBlockCount(int(kMaxChatLines));
    edit.resize(size);
    edit.show();
    QCoreApplication::processEvents();
    const double start = CpuSeconds();
    int i = 0;
    for (const QString& text : texts) {
        edit.appendPlainText(text);
        if (++i % 800 == 0) // about what one read from the socket brings
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double cpu = CpuSeconds() - start;
    rssEnd = RssKiB();
    return cpu;
}

void Print(const char* name, int lines, const Figures& f)
{
    std::printf("  %-8s %6.2f CPU s/100k  %7.0f lines/s  RSS start %ld, cap %ld, end %ld MiB (after cap %ld..%ld KiB, "
                "%+.1f%%)  paints %d  longest pause %.0f ms  keys %d/%d waited median %.0f ms, max %.0f ms%s\n",
                name, f.cpu * 100000.0 / lines, lines / f.wall, f.rssStart / 1024, f.rssCap / 1024, f.rssEnd / 1024,
                f.rssLowAfterCap, f.rssHighAfterCap,
                f.rssLowAfterCap > 0 ? 100.0 * (f.rssHighAfterCap - f.rssLowAfterCap) / f.rssLowAfterCap : 0.0,
                f.paints, f.longestPauseMs, f.keysTyped, f.keysSent, f.keyWaitMedianMs, f.keyWaitMaxMs,
                f.complete ? "" : "  INCOMPLETE");
}

void Summary(const char* name, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    if (!values.empty())
        std::printf("  %-34s min %7.2f  median %7.2f %s\n", name, values.front(), values[values.size() / 2], unit);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int lines = argc > 1 ? std::max(kChunkLines * 10, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    SimProcess sim;
    if (!sim.start({"--no-bots", "--seed", "5", "--ping-interval", "0"})) {
        std::fprintf(stderr, "razovevo-sim did not start: %s\n", sim.startLine.constData());
        return 1;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const ConnectionSettings settings = DemoSettings(sim.httpPort, sim.chatPort);
    if (!ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, settings))
        return 1;

    CVuroClient3App app;
    if (!app.InitInstance())
        return 1;
    Client client;
    client.frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    client.frame->resize(1000, 700);
    client.frame->show();
    if (!ConnectAndJoin(client)) {
        std::fprintf(stderr, "the client did not get into a room\n");
        return 1;
    }
    const QByteArray clientKey = QByteArray::fromStdString(client.Room()->Params().own.key);
    QWidget* text = client.View()->Text();
    QWidget* input = client.View()->Input();
    QWidget* viewport = client.View()->Text()->viewport();
    QCoreApplication::processEvents();

    // The network path alone, on a connection of its own.
    BareTable bare;
    const int bareId = bare.CreateConnection();
    SessionParams params;
    params.htmlServer = settings.htmlServer;
    params.chatServer = settings.chatServer;
    params.login = "flood";
    params.password = "flood";
    params.own.pseudo = "Flot";
    params.own.age = 30;
    params.own.sex = 0;
    params.own.town = "Brest";
    if (!bare.Connect(params, bareId) ||
        !QTest::qWaitFor([&] { return bare.GetState(bareId) == StateConnected; }, kWaitMs)) {
        std::fprintf(stderr, "the bare connection did not log in\n");
        return 1;
    }
    QByteArray bareKey;
    (void)QTest::qWaitFor(
        [&] {
            for (const QByteArray& user : control(sim.controlPort, "USERS"))
                if (user.split('\t').value(1) == "Flot")
                    bareKey = user.split('\t').value(0);
            return !bareKey.isEmpty();
        },
        kWaitMs);
    if (bareKey.isEmpty()) {
        std::fprintf(stderr, "the bare connection is not among the users:\n");
        for (const QByteArray& user : control(sim.controlPort, "USERS"))
            std::fprintf(stderr, "  %s\n", user.constData());
        return 1;
    }

    std::vector<QString> shownTexts;
    for (int i = 0; i < lines; ++i)
        shownTexts.push_back(QStringLiteral("Membre%1> ").arg(i % kSenders) +
                             QString::fromUtf8(MessageText(i).c_str()));

    std::printf("flood: %d room lines of 60 characters per series, %d runs, cap %zu lines; text %dx%d px\n", lines,
                runs, kMaxChatLines, text->width(), text->height());
    std::vector<double> plainCpu, rainbowRatio, waveRatio, netCpu, qtCpu, plainRate;
    int series = 1;
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        std::vector<double> cpu;
        for (Kind kind : {Kind::Plain, Kind::Rainbow, Kind::Wave}) {
            const int base = series++ * lines;
            const auto commands = FloodCommands(clientKey, kind, lines, base);
            const Figures f = Flood(
                sim.controlPort, commands, lines, [&] { return std::max(-1, client.LastNumber() - base); },
                [&] { return int(client.Room()->Lines().size()); }, viewport, input);
            Print(NameOf(kind), lines, f);
            cpu.push_back(f.cpu);
            if (kind == Kind::Plain)
                plainRate.push_back(lines / f.wall);
            qobject_cast<QLineEdit*>(input)->clear();
        }
        plainCpu.push_back(cpu[0] * 100000.0 / lines);
        rainbowRatio.push_back(cpu[1] / cpu[0]);
        waveRatio.push_back(cpu[2] / cpu[0]);
        std::printf("  rainbow x%.2f, wave x%.2f of plain\n", cpu[1] / cpu[0], cpu[2] / cpu[0]);

        const int base = series++ * lines;
        const Figures net = Flood(
            sim.controlPort, FloodCommands(bareKey, Kind::Plain, lines, base), lines,
            [&] { return std::max(-1, bare.lastNumber - base); },
            [] { return 0; }, nullptr, nullptr);
        std::printf("  network path alone: %6.2f CPU s/100k  %7.0f lines/s%s\n", net.cpu * 100000.0 / lines,
                    lines / net.wall, net.complete ? "" : "  INCOMPLETE");
        netCpu.push_back(net.cpu * 100000.0 / lines);

        long rss = 0;
        const double qt = PlainTextAppend(shownTexts, text->size(), rss);
        std::printf("  bare QPlainTextEdit append: %6.2f CPU s/100k (RSS after %ld MiB)\n", qt * 100000.0 / lines,
                    rss / 1024);
        qtCpu.push_back(qt * 100000.0 / lines);
        std::printf("  client plain / network alone x%.2f, / QPlainTextEdit x%.2f\n",
                    plainCpu.back() / netCpu.back(), plainCpu.back() / qtCpu.back());
        std::fflush(stdout);
    }
    std::printf("summary over %d runs\n", runs);
    Summary("client, plain (CPU s/100k lines)", plainCpu, "");
    Summary("client, plain (lines/s)", plainRate, "");
    Summary("rainbow / plain", rainbowRatio, "");
    Summary("wave / plain", waveRatio, "");
    Summary("network path alone (CPU s/100k)", netCpu, "");
    Summary("QPlainTextEdit append (CPU s/100k)", qtCpu, "");
    return 0;
}
