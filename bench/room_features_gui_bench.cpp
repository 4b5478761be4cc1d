// What the reader's aids cost when room lines arrive: the same room messages
// go through the room document into a fresh room window (offscreen), once
// with every aid off (the baseline: no time stamps, palette colours as they
// are, no pseudonym of the user to look for) and once with all of them on
// (time stamps, readable colours, the user's pseudonym set, so every line
// is searched for it and one line in ten names it and is highlighted).
// Several rounds, the two modes alternating; prints min and median of each
// and their ratio. Times are the process's CPU time, so that other work on
// a shared machine weighs on neither mode.
//
//   QT_QPA_PLATFORM=offscreen build/bench/room_features_gui_bench [lines] [rounds]
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

ChatUser Sender(int i)
{
    ChatUser user;
    user.key = "k" + std::to_string(i % 40);
    user.pseudo = "Membre" + std::to_string(i % 40);
    user.sex = i % 3 - 1;
    return user;
}

// A 60-character message; one in ten names "pierrot" in its middle.
std::string Text(int i)
{
    std::string text = "message " + std::to_string(i) + (i % 10 == 3 ? " dis pierrot, " : " : on parle ")
        + "de tout et de rien ici, ";
    text.resize(60, '.');
    return text;
}

// Seconds to show the lines in a new room window with the aids on or off.
double Run(CSessionFrame& frame, int connectionId, int lines, bool aids)
{
    framework::ChatOptions::Instance().SetRoomTimeStamps(aids);
    framework::ChatOptions::Instance().SetReadableColours(aids);
    auto* room = qobject_cast<CVuroSalonDoc*>(frame.CreateWindow(frame.templates.room, connectionId, "demo"));
    SessionParams own;
    own.own.key = "u1";
    own.own.pseudo = aids ? "Pierrot" : "";
    room->OnIdentity(own);
    QCoreApplication::processEvents();
    const double start = CpuSeconds();
    for (int i = 0; i < lines; ++i) {
        frame.OnRoomMessage(Sender(i), i % 10 == 7 ? 3 : 1, i % 12, Text(i), connectionId);
        if (i % 500 == 0)
            QCoreApplication::processEvents(); // the window repaints as it would
    }
    QCoreApplication::processEvents();
    const double seconds = CpuSeconds() - start;
    room->OnCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // The options are written to a settings store of this run alone.
    const QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    const int lines = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    CVuroClient3App app;
    if (!app.InitInstance())
        return 1;
    auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    frame->show();
    std::printf("room lines with the reader's aids off and on: %d lines a run, %d rounds\n", lines, rounds);
    std::vector<double> off;
    std::vector<double> on;
    int connectionId = 1025;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which mode goes first, so neither always runs on a warmer heap.
        const bool onFirst = round % 2 == 1;
        for (int k = 0; k < 2; ++k) {
            const bool aids = (k == 0) == onFirst;
            const double seconds = Run(*frame, connectionId++, lines, aids);
            (aids ? on : off).push_back(seconds);
        }
        std::printf("round %d: off %.3f s  on %.3f s  (x%.3f)\n", round + 1, off.back(), on.back(),
                    on.back() / off.back());
    }
    const double offMin = *std::min_element(off.begin(), off.end());
    const double onMin = *std::min_element(on.begin(), on.end());
    std::printf("baseline (off): min %.3f s  median %.3f s  (%.1f us a line at the median)\n", offMin, Median(off),
                Median(off) * 1e6 / lines);
    std::printf("aids on:        min %.3f s  median %.3f s  (%.1f us a line at the median)\n", onMin, Median(on),
                Median(on) * 1e6 / lines);
    std::printf("on / off: min x%.3f  median x%.3f\n", onMin / offMin, Median(on) / Median(off));
    return 0;
}
