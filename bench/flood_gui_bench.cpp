// What a hostile server's floods cost the client: each burst enters as bytes
// on a logged-in connection's in-memory socket and goes the whole inbound way
// (line cutting, dispatch, main window, document, view), offscreen:
//   members  one member list (code 85 -1) of N members
//   joins    N arrivals (code 85 0) after a list of 200
//   updates  N changed records (code 85 0) of the members of a list of 5000
//   rooms    one room list (code 90) of N rooms
//   search   one search result (code 56) of N people
//   pv       N private messages (code 72) from N different senders at once
//   nicks    one nickname directory line (code 330) of N entries
// Each kind runs once at the size of a normal evening (the baseline of the
// run) and once flooded; every run is a fresh process, so its memory figures
// are its own. Prints min and median of the runs: seconds to take the burst
// in (until the event loop is idle again) as processor time of the process
// (the figure to compare on a shared machine) and as elapsed time; RSS
// before the burst is made, right after it was taken in (the burst's text
// included), and once the bench's copies of the text are freed and freed
// memory went back to the system (what the client keeps of the burst); and
// how many entries the window kept.
//
// A run that takes longer than VURO_BENCH_LIMIT seconds (default 900) is
// stopped and reported as such.
//
//   QT_QPA_PLATFORM=offscreen build/bench/flood_gui_bench [runs] [kind[=N]...]
// (kind=N floods that kind with N instead of its usual size)
#include "ProcessMemory.h"
#include "MemoryConnection.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "controls/MemberListBox.h"
#include "framework/DocTemplate.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroSalonsDoc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRoom = 1025;

// Pseudonyms in no particular order, so sorted lists really sort.
std::string Pseudo(int i, int n)
{
    return "Membre" + std::to_string((static_cast<long long>(i) * 7919) % std::max(n, 1)) + "_" + std::to_string(i);
}

std::string Member(int i, int n)
{
    return "k" + std::to_string(i) + "\t0\t" + Pseudo(i, n) + "\t0\t" + std::to_string(18 + i % 50) + "\t" +
           std::to_string(i % 3 - 1) + "\tParis";
}

std::string MemberList(int n)
{
    std::string line = "85\t-1";
    for (int i = 0; i < n; ++i)
        line += "\t" + Member(i, n);
    return line + "\n";
}

std::string Joins(int first, int n)
{
    std::string lines;
    for (int i = first; i < first + n; ++i)
        lines += "85\t0\t" + Member(i, first + n) + "\n";
    return lines;
}

// Each of the first n members of MemberList(list) again, with another age,
// sex and status.
std::string Updates(int n, int list)
{
    std::string lines;
    for (int i = 0; i < n; ++i) {
        const int k = i % list;
        lines += "85\t0\tk" + std::to_string(k) + "\t" + std::to_string(i % 3) + "\t" + Pseudo(k, list) + "\t0\t" +
                 std::to_string(20 + i % 40) + "\t" + std::to_string(i % 3 - 1) + "\tLyon\n";
    }
    return lines;
}

std::string RoomList(int n)
{
    std::string line = "90";
    for (int i = 0; i < n; ++i)
        line += "\tSalon" + Pseudo(i, n) + "#" + std::to_string(i) + "\t\tOn parle de tout\t" + std::to_string(i % 90);
    return line + "\n";
}

std::string SearchResult(int n)
{
    std::string line = "56\tMe:-2";
    for (int i = 0; i < n; ++i)
        line += "\tk" + std::to_string(i) + "\t" + Pseudo(i, n) + "\t0\t30\t" + std::to_string(i % 3 - 1) +
                "\tParis\tFrance#1\t4";
    return line + "\n";
}

std::string PrivateMessages(int n)
{
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += "72\tp" + std::to_string(i) + "\t0\t" + Pseudo(i, n) + "\t0100coucou, tu es la ?\n";
    return lines;
}

std::string Nicknames(int n)
{
    std::string line = "330\t1";
    for (int i = 0; i < n; ++i)
        line += "\t" + Pseudo(i, n) + ":<" + std::to_string((static_cast<long long>(i) * 104729) % 1000003) + "@x>";
    return line + "\n";
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Result {
    double cpu = 0;
    double seconds = 0;
    long rssBefore = 0;
    long rssAfter = 0;
    long rssKept = 0;
    long entries = 0; // what the window or the directory holds after it
};

template <class T>
T* Window(CSessionFrame& frame, framework::DocTemplate* docTemplate, int number)
{
    return qobject_cast<T*>(frame.FindDocument(docTemplate, number, {}, false));
}

// One burst of one kind, in this process.
Result RunOnce(int argc, char* argv[], const std::string& kind, int n)
{
    QApplication qtApp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    CVuroClient3App app;
    Result result;
    if (!app.InitInstance())
        return result;
    auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    frame->CreateWindow(frame->templates.room, kRoom, "demo");
    frame->CreateWindow(frame->templates.connectedUsers, CChatFrame::kConnectedUsersWindow, {});
    frame->CreateWindow(frame->templates.roomDirectory, CChatFrame::kRoomDirectoryWindow, {});
    MemoryFactory sockets;
    const CChatSocket* connection = ConnectInMemory(*frame->GetSessionManager(), sockets);
    if (!connection)
        return result;
    auto* room = Window<CVuroSalonDoc>(*frame, frame->templates.room, kRoom);
    // What comes before the burst.
    if (kind == "joins")
        Deliver(sockets, MemberList(200));
    else if (kind == "updates")
        Deliver(sockets, MemberList(5000));
    QCoreApplication::processEvents();
    malloc_trim(0);
    result.rssBefore = RssKiB();
    std::string burst;
    if (kind == "members") {
        burst = MemberList(n);
    } else if (kind == "joins") {
        burst = Joins(200, n);
    } else if (kind == "updates") {
        burst = Updates(n, 5000);
    } else if (kind == "nicks") {
        burst = Nicknames(n);
    } else if (kind == "rooms") {
        burst = RoomList(n);
    } else if (kind == "search") {
        burst = SearchResult(n);
    } else {
        burst = PrivateMessages(n);
    }
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = CpuSeconds();
    Deliver(sockets, burst);
    QCoreApplication::processEvents();
    result.cpu = CpuSeconds() - cpuStart;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.rssAfter = RssKiB();
    // The bench's own copies of the burst go before the client's share is read.
    std::string().swap(burst);
    std::string().swap(sockets.current->pending);
    malloc_trim(0);
    result.rssKept = RssKiB();
    if (kind == "members" || kind == "joins" || kind == "updates") {
        result.entries = room ? long(room->Members().size()) : -1;
    } else if (kind == "rooms") {
        auto* rooms = Window<CVuroSalonsDoc>(*frame, frame->templates.roomDirectory, CChatFrame::kRoomDirectoryWindow);
        result.entries = rooms ? long(rooms->Rooms().size()) : -1;
    } else if (kind == "search") {
        auto* users = Window<CVuroConnectesDoc>(*frame, frame->templates.connectedUsers,
                                                CChatFrame::kConnectedUsersWindow);
        result.entries = users ? long(users->Users().size()) : -1;
    } else if (kind == "nicks") {
        result.entries = long(connection->GetDirectoryAddresses().size());
    } else {
        result.entries = long(frame->templates.privateDialogue->Documents().size());
    }
    return result;
}

// The same in a child process: its memory is the burst's alone.
bool RunInChild(int argc, char* argv[], const std::string& kind, int n, unsigned limit, Result& out)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(pipeFds[0]);
        alarm(limit);
        const Result result = RunOnce(argc, argv, kind, n);
        const ssize_t written = write(pipeFds[1], &result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    close(pipeFds[1]);
    const ssize_t got = read(pipeFds[0], &out, sizeof out);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == sizeof out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Measure(int argc, char* argv[], const std::string& kind, const char* label, int n, int runs, unsigned limit)
{
    std::vector<double> cpu;
    std::vector<double> seconds;
    std::vector<double> before;
    std::vector<double> after;
    std::vector<double> kept;
    long entries = -1;
    for (int run = 0; run < runs; ++run) {
        Result result;
        if (!RunInChild(argc, argv, kind, n, limit, result)) {
            std::printf("%-8s %-8s %7d  run %d failed or took more than %u s\n", kind.c_str(), label, n, run, limit);
            std::fflush(stdout);
            return;
        }
        cpu.push_back(result.cpu);
        seconds.push_back(result.seconds);
        before.push_back(result.rssBefore / 1024.0);
        after.push_back(result.rssAfter / 1024.0);
        kept.push_back(result.rssKept / 1024.0);
        entries = result.entries;
    }
    std::printf("%-8s %-8s %7d  cpu %8.3f s min %8.3f s median  elapsed %8.3f s min %8.3f s median  "
                "RSS %6.1f -> %6.1f MiB, %6.1f MiB kept (median)  entries %ld\n",
                kind.c_str(), label, n, *std::min_element(cpu.begin(), cpu.end()), Median(cpu),
                *std::min_element(seconds.begin(), seconds.end()), Median(seconds), Median(before), Median(after),
                Median(kept), entries);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* limitText = std::getenv("VURO_BENCH_LIMIT");
    const unsigned limit = limitText ? unsigned(std::max(1, std::atoi(limitText))) : 900;
    struct Kind {
        const char* name;
        int normal;
        int flood;
    };
    const Kind kinds[] = {
        {"members", 200, 100000}, {"joins", 200, 20000}, {"updates", 200, 20000}, {"rooms", 200, 50000},
        {"search", 200, 50000},   {"pv", 5, 1000},       {"nicks", 200, 100000},
    };
    const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    std::printf("%d runs each, every run in a fresh process\n", runs);
    for (const Kind& kind : kinds) {
        int flood = kind.flood;
        bool wanted = chosen.empty();
        for (const std::string& choice : chosen) {
            const std::string name = choice.substr(0, choice.find('='));
            if (name != kind.name)
                continue;
            wanted = true;
            if (name.size() < choice.size())
                flood = std::max(1, std::atoi(choice.c_str() + name.size() + 1));
        }
        if (!wanted)
            continue;
        Measure(argc, argv, kind.name, "baseline", kind.normal, runs, limit);
        Measure(argc, argv, kind.name, "flood", flood, runs, limit);
    }
    return 0;
}
