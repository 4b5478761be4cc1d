// The nickname directory under a hostile or huge code-330 line: one line of
// about 1 MB carrying 60 000 addresses in random order, stored into the
// directory of a fresh connection; then a code-332 friend list whose
// addresses are looked up in that directory. Each is timed over several
// runs (min and median), beside the baseline of the same run: a plain sort
// of the same 60 000 address/name pairs.
//
//   build-dir/bench/net_directory_bench [addresses] [runs] [friends]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MemoryConnection.h"

namespace {
double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Stats {
    double min;
    double median;
};

Stats Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

template <class F>
Stats Time(int runs, F&& once)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
        times.push_back(once());
    return Summarise(std::move(times));
}

void Print(const char* what, Stats s)
{
    std::printf("%-46s min %9.4f s   median %9.4f s\n", what, s.min, s.median);
}
}  // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::size_t friends = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;

    // "P12345:<1a2b3c4d>" entries (about 1 MB for 60 000), addresses in random order.
    std::mt19937 rng(42);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string line330 = "330\t1";
    char buffer[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(rng()));
        std::string name = "P" + std::to_string(i);
        line330 += "\t" + name + ":<" + buffer + ">";
        pairs.emplace_back(buffer, std::move(name));
    }
    line330 += "\n";
    // A friend list naming every count/friends-th pseudo (7 fields per friend).
    std::string line332 = "332\t0";
    for (std::size_t i = 0; i < friends; ++i) {
        const std::size_t at = (i * (count / std::max<std::size_t>(friends, 1))) % std::max<std::size_t>(count, 1);
        line332 += "\tk" + std::to_string(i) + "\tP" + std::to_string(at) + "\t0\t20\t1\tParis\tx";
    }
    line332 += "\n";

    std::printf("code-330 line: %.2f MB, %zu addresses; code-332 list of %zu friends; %d runs\n",
                static_cast<double>(line330.size()) / 1e6, count, friends, runs);

    std::size_t stored = 0;
    std::vector<double> listTimes;
    const Stats store = Time(runs, [&] {
        MemoryFactory factory;
        CChatSessionManager manager;
        CChatSocket* socket = ConnectInMemory(manager, factory);
        if (socket == nullptr) {
            std::fprintf(stderr, "could not reach state 15\n");
            std::exit(1);
        }
        const auto t0 = std::chrono::steady_clock::now();
        socket->ProcessReceived(line330);
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        stored = socket->GetDirectoryAddresses().size();
        const auto t1 = std::chrono::steady_clock::now();
        socket->ProcessReceived(line332);
        listTimes.push_back(Seconds(std::chrono::steady_clock::now() - t1));
        CAsyncSocket::SetFactory(nullptr);
        return t;
    });

    // Friends coming online one by one: one single-entry line each, into a
    // directory that already holds 10 000 entries.
    std::vector<std::string> singles;
    for (std::size_t i = 0; i < 10000; ++i) {
        std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(rng()));
        singles.push_back("330\t1\tS" + std::to_string(i) + ":<" + buffer + ">\n");
    }
    std::string fill = "330\t1";
    for (std::size_t i = 0; i < 10000 && i < pairs.size(); ++i)
        fill += "\t" + pairs[i].second + ":<" + pairs[i].first + ">";
    fill += "\n";
    const Stats oneByOne = Time(runs, [&] {
        MemoryFactory factory;
        CChatSessionManager manager;
        CChatSocket* socket = ConnectInMemory(manager, factory);
        socket->ProcessReceived(fill);
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& line : singles)
            socket->ProcessReceived(line);
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        CAsyncSocket::SetFactory(nullptr);
        return t;
    });

    const Stats sorting = Time(runs, [&] {
        auto copy = pairs;
        const auto t0 = std::chrono::steady_clock::now();
        std::stable_sort(copy.begin(), copy.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return Seconds(std::chrono::steady_clock::now() - t0);
    });

    Print("code-330 line into an empty directory", store);
    Print("code-332 friend list against it", Summarise(listTimes));
    Print("10 000 one-entry lines into 10 000 entries", oneByOne);
    Print("baseline: stable sort of the same pairs", sorting);
    std::printf("entries kept: %zu of %zu\n", stored, count);
    return 0;
}
