// Whole-text edits of a full chat window, offscreen: recolouring the
// pseudonyms of a room's lines when a member list arrives, and adding then
// removing the time stamps of every line of a private dialogue. Each is
// timed several times (min and median); the time to append the same lines
// is printed beside them as the baseline of the run.
//
//   QT_QPA_PLATFORM=offscreen build/bench/chat_text_edits_gui_bench [lines] [runs]
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSenders = 40;

ChatUser Sender(int i)
{
    ChatUser user;
    user.key = "k" + std::to_string(i % kSenders);
    user.pseudo = "Membre" + std::to_string(i % kSenders);
    user.sex = i % 3 - 1;
    return user;
}

std::string Text(int i)
{
    std::string text = "message " + std::to_string(i) + " : on parle de tout et de rien ici, ";
    text.resize(60, '.');
    return text;
}

struct Times {
    double min = 0;
    double median = 0;
};

double Elapsed(const std::function<void()>& operation)
{
    QElapsedTimer timer;
    timer.start();
    operation();
    const double seconds = timer.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents();
    return seconds;
}

Times Summary(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return {seconds.front(), seconds[seconds.size() / 2]};
}

void Report(const char* name, const Times& times)
{
    std::printf("  %-34s min %8.3f s  median %8.3f s\n", name, times.min, times.median);
}

void RoomRecolouring(CSessionFrame& frame, int lines, int runs)
{
    const int id = 1025;
    auto* room = qobject_cast<CVuroSalonDoc*>(frame.CreateWindow(frame.templates.room, id, "demo"));
    SessionParams own;
    own.own.key = "u1";
    own.own.pseudo = "Pierrot";
    room->OnIdentity(own);
    const double append = Elapsed([&] {
        for (int i = 0; i < lines; ++i)
            frame.OnRoomMessage(Sender(i), 1, i % 11, Text(i), id);
    });
    QCoreApplication::processEvents();
    std::vector<ChatUser> members;
    for (int i = 0; i < kSenders; ++i)
        members.push_back(Sender(i));
    std::vector<ChatUser> strangers; // the senders have left: every pseudonym greys

    std::printf("room, %zu lines shown\n", room->Lines().size());
    std::printf("  %-34s %8.3f s (baseline)\n", "appending them", append);
    // Each run changes the category of every line: members, then nobody.
    std::vector<double> changing;
    for (int run = 0; run < runs; ++run)
        changing.push_back(Elapsed([&] { frame.OnRoomMembers(run % 2 == 0 ? members : strangers, id); }));
    Report("member list, every line changes", Summary(changing));
    frame.OnRoomMembers(members, id);
    std::vector<double> same;
    for (int run = 0; run < runs; ++run)
        same.push_back(Elapsed([&] { frame.OnRoomMembers(members, id); }));
    Report("member list, no line changes", Summary(same));
    room->OnCloseDocument();
}

void PrivateStamps(CSessionFrame& frame, int lines, int runs)
{
    const int id = 1026;
    auto* dialogue = qobject_cast<CVuroPVDoc*>(frame.CreateWindow(frame.templates.privateDialogue, id, "k1"));
    dialogue->OnUserInfo(Sender(1));
    ChatUser own;
    own.key = "u1";
    own.pseudo = "Pierrot";
    dialogue->SetOwnUser(own);
    const double append = Elapsed([&] {
        for (int i = 0; i < lines; ++i)
            dialogue->OnPrivateMessage(i % 2 == 0, 1, i % 11, Text(i));
    });
    QCoreApplication::processEvents();
    auto* times = qobject_cast<QCheckBox*>(qobject_cast<CVuroPVView*>(dialogue->Views().front())->Control(res::IDC_PV_TIMES));
    std::printf("private dialogue, %zu lines shown\n", dialogue->Lines().size());
    std::printf("  %-34s %8.3f s (baseline)\n", "appending them", append);
    // The box as the user clicks it: on, then off again.
    std::vector<double> on;
    std::vector<double> off;
    for (int run = 0; run < runs; ++run) {
        on.push_back(Elapsed([&] { times->click(); }));
        off.push_back(Elapsed([&] { times->click(); }));
    }
    Report("stamps on", Summary(on));
    Report("stamps off", Summary(off));
    dialogue->OnCloseDocument();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    CVuroClient3App app;
    if (!app.InitInstance())
        return 1;
    auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    std::printf("%d lines of 60 characters, %d runs\n", lines, runs);
    RoomRecolouring(*frame, lines, runs);
    PrivateStamps(*frame, lines, runs);
    return 0;
}
