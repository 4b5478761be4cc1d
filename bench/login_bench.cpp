// The login as a user meets it: the real client, offscreen, started afresh
// for each repetition, connects with the profile of Config.ini to
// razovevo-sim on loopback ("Connexion/Nouveau Salon"). Timed, from the
// client's own sockets:
//   login     from the first web connection to the greeting on the chat socket;
//   (and how much of it passes before the command returns);
//   command   from the command to the greeting;
//   CPU       the CPU time of the client's thread from the command to the greeting.
// In the same run, after each login, the floor: five bare request/answer
// exchanges with the same service (four with its web port, one with its chat
// port: connect, one request, the first line of the answer).
// It also tells how many windows were open when the first connection opened.
//
//   QT_QPA_PLATFORM=offscreen build-dir/bench/login_bench [repetitions]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "SimHarness.h"
#include "net/SocketWatch.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "config/ConfigFile.h"
#include "framework/DocTemplate.h"
#include "net/AsyncSocket.h"
#include "net/ChatRecords.h"
#include "res/Resource.h"
#include "support/DemoProfile.h"

namespace {

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One bare exchange: connect, send request (if any), read the first line.
bool Exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return false;
    if (!request.isEmpty()) {
        s.write(request);
        s.flush();
    }
    QByteArray got;
    while (!got.contains('\n')) {
        if (!s.waitForReadyRead(5000))
            return false;
        got += s.readAll();
    }
    s.abort();
    return true;
}

struct Stats {
    double min;
    double median;
};

Stats Summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

template <class Condition>
bool WaitFor(Condition done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qapp(argc, argv);
    const int repetitions = std::max(1, argc > 1 ? std::atoi(argv[1]) : 20);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    SimProcess sim;
    if (!dir.isValid() || !sim.start({"--no-bots", "--seed", "5", "--ping-interval", "0"})) {
        std::fprintf(stderr, "razovevo-sim did not start: %s\n", sim.startLine.constData());
        return 1;
    }
    QDir::setCurrent(dir.path());
    if (!ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(sim.httpPort, sim.chatPort)))
        return 1;
    const QByteArray bare = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    std::vector<double> login, inCommand, command, cpu, floor;
    int windowsAtConnect = -1;
    for (int r = 0; r < repetitions; ++r) {
        auto app = std::make_unique<CVuroClient3App>();
        if (!app->InitInstance())
            return 1;
        auto* frame = qobject_cast<CSessionFrame*>(app->MainWindow());
        frame->killTimer(frame->TimerId());
        QCoreApplication::processEvents();

        ISocketFactory* real = CAsyncSocket::GetFactory();
        SocketWatch watch(*real, *frame->MdiClient());
        CAsyncSocket::SetFactory(&watch);
        double greetingCpu = 0;
        watch.onGreeting = [&greetingCpu] { greetingCpu = CpuMs(); };
        const double cpu0 = CpuMs();
        const qint64 commandNs = watch.Now();
        frame->RouteCommand(res::ID_CONNECT_NEW_ROOM);
        const qint64 returnNs = watch.Now();
        const auto loggedIn = [&] {
            const auto& rooms = frame->templates.room->Documents();
            return watch.greetingNs >= 0 && frame->MdiClient()->subWindowList().size() >= 4 && !rooms.empty() &&
                   frame->GetSessionManager()->GetState(1025) == StateConnected;
        };
        if (!WaitFor(loggedIn, 10000)) {
            std::fprintf(stderr, "repetition %d: no login\n", r);
            return 1;
        }
        login.push_back(static_cast<double>(watch.greetingNs - watch.firstConnectNs) * 1e-6);
        inCommand.push_back(static_cast<double>(returnNs - watch.firstConnectNs) * 1e-6);
        command.push_back(static_cast<double>(watch.greetingNs - commandNs) * 1e-6);
        cpu.push_back(greetingCpu - cpu0);
        windowsAtConnect = std::max(windowsAtConnect, watch.windowsAtFirstConnect);

        app.reset();
        CAsyncSocket::SetFactory(real);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The service lets the closed connection go before the next login.
        if (!WaitFor([&] { return control(sim.controlPort, "USERS").value(0) == "OK 0"; }, 10000))
            return 1;

        QElapsedTimer f;
        f.start();
        for (int i = 0; i < 4; ++i)
            if (!Exchange(sim.httpPort, bare))
                return 1;
        if (!Exchange(sim.chatPort, {}))
            return 1;
        floor.push_back(static_cast<double>(f.nsecsElapsed()) * 1e-6);
        if (!WaitFor([&] { return control(sim.controlPort, "USERS").value(0) == "OK 0"; }, 10000))
            return 1;
    }
    sim.stop();

    const Stats l = Summarise(login), k = Summarise(inCommand), c = Summarise(command), p = Summarise(cpu),
                f = Summarise(floor);
    std::printf("%d repetitions (min / median, ms)\n", repetitions);
    std::printf("login, first web connection to greeting: %8.2f / %8.2f\n", l.min, l.median);
    std::printf("  of which, first connection to the command's end: %8.2f / %8.2f\n", k.min, k.median);
    std::printf("command to greeting:                     %8.2f / %8.2f\n", c.min, c.median);
    std::printf("client CPU, command to greeting:         %8.2f / %8.2f\n", p.min, p.median);
    std::printf("floor, five bare exchanges:              %8.2f / %8.2f\n", f.min, f.median);
    std::printf("login / floor: %.1f (min) / %.1f (median)\n", l.min / f.min, l.median / f.median);
    std::printf("windows open when the first connection opened: %d (at most, over the repetitions)\n",
                windowsAtConnect);
    return 0;
}
