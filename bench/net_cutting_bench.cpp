// Feeds a large burst of typical inbound lines (room messages, member lists)
// to a connected CChatSocket through its cutting method, with a do-nothing
// session manager, beside a plain memchr line split of the same buffer in
// the same run. Each is timed over several rounds (min and median); the
// ratio is the inbound path's throughput as a share of the split's.
//
// A second baseline shows how much of the path the conversion alone takes:
// the same split, each line converted from UTF-8 into a reused buffer, with
// no field read and no event.
//
// Times are the CPU time of the thread, so that other work on a shared
// machine weighs on neither side.
//
// Heap allocations are counted (global operator new is replaced: support/HeapBlockCount.h) during
// the first timed round and given per line, beside the allocations that the
// events' own records need: every list container handed over, and every
// string of an event's records or texts too long for the string's inline
// buffer.
//
//   build-dir/bench/net_cutting_bench [megabytes] [chunk bytes] [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/HeapBlockCount.h"
#include "MemoryConnection.h"
#include "net/TextConverter.h"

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

// Counts the heap blocks that the records of the events need at the least:
// one per list container and one per string longer than a string keeps
// inline. Nothing is kept.
class HandOverCounter final : public CChatSessionManager {
public:
    std::size_t needed = 0;

    void OnRoomMessage(const ChatUser& u, int, int, const std::string& text, int) override { Count(u), Count(text); }
    void OnPrivateMessage(const ChatUser& u, bool, int, int, const std::string& text, int) override
    {
        Count(u), Count(text);
    }
    void OnAutoReply(const ChatUser& u, int, int, const std::string& text, const std::string& reply, int) override
    {
        Count(u), Count(text), Count(reply);
    }
    void OnRoomMembers(std::vector<ChatUser> users, int) override { Count(users); }
    void OnIgnoreList(std::vector<ChatUser> users, int) override { Count(users); }
    void OnFriendList(std::vector<ChatUser> users, int) override { Count(users); }
    void OnUserSearchResult(std::vector<ChatUser> users, int) override { Count(users); }
    void OnPrivateList(std::vector<ChatUser> users, int) override { Count(users); }
    void OnRoomList(std::vector<RoomInfo> rooms, int) override
    {
        needed += !rooms.empty();
        for (const RoomInfo& r : rooms)
            Count(r);
    }
    void OnMemberJoined(const ChatUser& u, int) override { Count(u); }
    void OnMemberLeft(const ChatUser& u, int) override { Count(u); }
    void OnFriendUpdate(const ChatUser& u, int) override { Count(u); }
    void OnUserInfo(const ChatUser& u, int) override { Count(u); }
    void OnIgnoredBy(const ChatUser& u, int) override { Count(u); }
    void OnKicked(const ChatUser& a, const ChatUser& b, int) override { Count(a), Count(b); }
    void OnPeerDisconnected(const ChatUser& u, int) override { Count(u); }
    void OnPrivateRefused(const ChatUser& u, int) override { Count(u); }
    void OnInformation(const std::string& text, int) override { Count(text); }
    void OnFriendsMessage(const std::string& text, int) override { Count(text); }
    void OnUnknownLine(const std::string& line, int) override { Count(line); }

private:
    void Count(const std::string& s) { needed += s.size() > std::string().capacity(); }
    void Count(const RoomInfo& r) { Count(r.name), Count(r.description), Count(r.note); }
    void Count(const ChatUser& u)
    {
        Count(u.key), Count(u.pseudo), Count(u.town), Count(u.room), Count(u.address), Count(u.extra);
    }
    void Count(const std::vector<ChatUser>& users)
    {
        needed += !users.empty();
        for (const ChatUser& u : users)
            Count(u);
    }
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stats {
    double min;
    double median;
};

Stats Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

void Feed(CChatSocket& socket, const std::string& burst, std::size_t chunk)
{
    for (std::size_t at = 0; at < burst.size(); at += chunk)
        socket.ProcessReceived(burst.data() + at, std::min(chunk, burst.size() - at));
}
}  // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::size_t chunk = std::max<std::size_t>(1, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16384);
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    std::size_t lines = 0;
    const std::string burst = Burst(megabytes << 20, lines);

    MemoryFactory factory;
    CChatSessionManager manager;  // every event does nothing
    CChatSocket* socket = ConnectInMemory(manager, factory);
    HandOverCounter counter;
    CChatSocket* counted = ConnectInMemory(counter, factory);
    if (socket == nullptr || counted == nullptr) {
        std::fprintf(stderr, "could not reach state 15\n");
        return 1;
    }
    const int id = socket->GetConnectionId();

    // The records' own needs, from one untimed pass.
    Feed(*counted, burst, chunk);
    const double needed = static_cast<double>(counter.needed) / static_cast<double>(lines);

    std::vector<double> dispatchTimes, splitTimes, convertTimes;
    const CTextConverter converter;
    std::string convertBuffer;
    double allocations = 0;
    std::size_t split = 0, checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::size_t before = g_heapBlocks;
        double t0 = CpuSeconds();
        Feed(*socket, burst, chunk);
        dispatchTimes.push_back(CpuSeconds() - t0);
        if (r == 0)
            allocations = static_cast<double>(g_heapBlocks - before) / static_cast<double>(lines);

        t0 = CpuSeconds();
        split = 0;
        const char* p0 = burst.data();
        const char* end = p0 + burst.size();
        while (const void* lf = std::memchr(p0, '\n', static_cast<std::size_t>(end - p0))) {
            checksum += static_cast<std::size_t>(static_cast<const char*>(lf) - p0);
            p0 = static_cast<const char*>(lf) + 1;
            ++split;
        }
        splitTimes.push_back(CpuSeconds() - t0);

        t0 = CpuSeconds();
        p0 = burst.data();
        while (const void* lf = std::memchr(p0, '\n', static_cast<std::size_t>(end - p0))) {
            const std::string_view line(p0, static_cast<std::size_t>(static_cast<const char*>(lf) - p0));
            checksum += converter.LineFromUtf8(line, convertBuffer).size();
            p0 = static_cast<const char*>(lf) + 1;
        }
        convertTimes.push_back(CpuSeconds() - t0);
    }
    const Stats dispatch = Summarise(dispatchTimes);
    const Stats plain = Summarise(splitTimes);
    const Stats converted = Summarise(convertTimes);

    const double mb = static_cast<double>(burst.size()) / (1 << 20);
    const double n = static_cast<double>(lines);
    std::printf("burst: %.1f MiB, %zu lines, chunks of %zu bytes, %d rounds (min / median)\n", mb, lines, chunk, rounds);
    std::printf("CChatSocket cut+convert+split+dispatch: %8.1f / %8.1f MB/s %11.0f / %11.0f lines/s\n",
                mb / dispatch.min, mb / dispatch.median, n / dispatch.min, n / dispatch.median);
    std::printf("plain memchr line split:                %8.1f / %8.1f MB/s %11.0f / %11.0f lines/s [%zu]\n",
                mb / plain.min, mb / plain.median, static_cast<double>(split) / plain.min,
                static_cast<double>(split) / plain.median, checksum % 10);
    std::printf("memchr split + line conversion only:    %8.1f / %8.1f MB/s (ratio to memchr %.3f / %.3f)\n",
                mb / converted.min, mb / converted.median, plain.min / converted.min,
                plain.median / converted.median);
    std::printf("ratio to memchr: %.3f (min) / %.3f (median) = 1/%.1f / 1/%.1f\n", plain.min / dispatch.min,
                plain.median / dispatch.median, dispatch.min / plain.min, dispatch.median / plain.median);
    std::printf("heap allocations per line: %.3f; the events' records need %.3f; beyond them %.3f\n", allocations,
                needed, allocations - needed);
    CAsyncSocket::SetFactory(nullptr);
    return manager.GetState(id) == StateConnected ? 0 : 1;
}
