// Feeds a large burst of typical inbound lines (room messages, member lists)
// to a connected CChatSocket through its cutting method, with a do-nothing
// session manager, and reports MB/s and lines/s beside a plain memchr line
// split of the same buffer in the same run.
//
//   build-dir/bench/net_cutting_bench [megabytes] [chunk bytes]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "MemoryConnection.h"

namespace {
std::string Burst(std::size_t bytes, std::size_t& lines)
{
    std::string members = "85\t-1";
    for (int i = 0; i < 40; ++i)
        members += "\tkey" + std::to_string(i) + "\t1\tPseudo" + std::to_string(i) + "\t0\t" + std::to_string(18 + i) +
                   "\t" + std::to_string(i % 2) + "\tVille d'\xc3\xa9t\xc3\xa9";
    members += "\n";
    const std::string messages[] = {
        "70\tk123\t2\tToto\t0103bonjour tout le monde, \xc3\xa7" "a va ?\n",
        "70\tk456\t0\tTiti\t0211on se retrouve au caf\xc3\xa9 \xe2\x82\xac 3 ce soir\n",
        "85\t0\tk789\t1\tNouveau\t0\t30\t1\tParis\n",
        "85\t1\tk789\n",
        "72\tk123\t2\tToto\t0105salut en priv\xc3\xa9\n",
    };
    std::string out;
    out.reserve(bytes + members.size());
    lines = 0;
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        out += (i % 50 == 49) ? members : messages[i % 5];
        ++lines;
    }
    return out;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::size_t chunk = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16384;
    std::size_t lines = 0;
    const std::string burst = Burst(megabytes << 20, lines);

    MemoryFactory factory;
    CChatSessionManager manager;  // every event does nothing
    CChatSocket* socket = ConnectInMemory(manager, factory);
    if (socket == nullptr) {
        std::fprintf(stderr, "could not reach state 15\n");
        return 1;
    }
    const int id = socket->GetConnectionId();

    auto t0 = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < burst.size(); at += chunk)
        socket->ProcessReceived(burst.data() + at, std::min(chunk, burst.size() - at));
    const double dispatch = Seconds(std::chrono::steady_clock::now() - t0);

    t0 = std::chrono::steady_clock::now();
    std::size_t split = 0, checksum = 0;
    const char* p0 = burst.data();
    const char* end = p0 + burst.size();
    while (const void* lf = std::memchr(p0, '\n', static_cast<std::size_t>(end - p0))) {
        checksum += static_cast<std::size_t>(static_cast<const char*>(lf) - p0);
        p0 = static_cast<const char*>(lf) + 1;
        ++split;
    }
    const double plain = Seconds(std::chrono::steady_clock::now() - t0);

    const double mb = static_cast<double>(burst.size()) / (1 << 20);
    std::printf("burst: %.1f MiB, %zu lines, chunks of %zu bytes\n", mb, lines, chunk);
    std::printf("CChatSocket cut+convert+dispatch: %8.1f MB/s %12.0f lines/s (%.3f s)\n", mb / dispatch,
                static_cast<double>(lines) / dispatch, dispatch);
    std::printf("plain memchr line split:          %8.1f MB/s %12.0f lines/s (%.3f s) [%zu]\n", mb / plain,
                static_cast<double>(split) / plain, plain, checksum % 10);
    CAsyncSocket::SetFactory(nullptr);
    return manager.GetState(id) == StateConnected ? 0 : 1;
}
