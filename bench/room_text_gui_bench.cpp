// Appending to a room window's text for a long time: 100 000 room messages
// of 60 characters go through the room document into its view, offscreen,
// once as plain lines (the baseline) and once as the realistic mix of a busy
// room (plain, addressed and bold, rainbow, wave, rainbow wave). Reports the
// rate, the cost of the last 1 000 lines against the first 1 000 (whether
// appending slows down as the room ages), the lines kept, and the memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench/room_text_gui_bench [lines]
#include "ProcessMemory.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <string>

namespace {

ChatUser Sender(int i)
{
    ChatUser user;
    user.key = "k" + std::to_string(i % 40);
    user.pseudo = "Membre" + std::to_string(i % 40);
    user.sex = i % 3 - 1;
    return user;
}

// A 60-character message.
std::string Text(int i, bool addressed)
{
    std::string text = addressed ? "Pierrot> " : "";
    text += "message " + std::to_string(i) + " : on parle de tout et de rien ici, ";
    text.resize(60, '.');
    return text;
}

struct Series {
    double seconds = 0;
    double first1000 = 0;
    double last1000 = 0;
    long rssBefore = 0;
    long rssAfter = 0;
    std::size_t linesKept = 0;
    int textLength = 0;
};

Series Run(CSessionFrame& frame, int connectionId, int lines, bool mix)
{
    auto* room = qobject_cast<CVuroSalonDoc*>(frame.CreateWindow(frame.templates.room, connectionId, "demo"));
    SessionParams own;
    own.own.key = "u1";
    own.own.pseudo = "Pierrot";
    room->OnIdentity(own);
    Series series;
    series.rssBefore = RssKiB();
    QElapsedTimer total;
    QElapsedTimer block;
    total.start();
    block.start();
    for (int i = 0; i < lines; ++i) {
        int colour = 0;
        int mode = 1;
        bool addressed = false;
        if (mix) {
            switch (i % 10) {
            case 0: case 1: case 2: case 3: case 4: colour = i % 11; break; // plain
            case 5: case 6: addressed = true; colour = 1; break;               // bold
            case 7: colour = 11; break;                                         // rainbow
            case 8: colour = 11; mode = 3; break;                               // rainbow wave
            case 9: colour = 6; mode = 3; break;                                // wave
            }
        }
        frame.OnRoomMessage(Sender(i), mode, colour, Text(i, addressed), connectionId);
        if (i == 999) {
            series.first1000 = block.nsecsElapsed() / 1e9;
        }
        if (i == lines - 1000)
            block.restart();
        if (i % 500 == 0)
            QCoreApplication::processEvents(); // the window repaints as it would
    }
    QCoreApplication::processEvents();
    series.last1000 = block.nsecsElapsed() / 1e9;
    series.seconds = total.nsecsElapsed() / 1e9;
    series.rssAfter = RssKiB();
    series.linesKept = room->Lines().size();
    series.textLength = qobject_cast<CVuroSalonView*>(room->Views().front())->Text()->TextLength();
    return series;
}

void Report(const char* name, int lines, const Series& s)
{
    std::printf("%-10s %7d lines  %7.2f s  %8.0f lines/s  first 1000: %.3f s  last 1000: %.3f s (x%.2f)  "
                "kept %zu lines, %d chars  RSS %ld -> %ld MiB\n",
                name, lines, s.seconds, lines / s.seconds, s.first1000, s.last1000, s.last1000 / s.first1000,
                s.linesKept, s.textLength, s.rssBefore / 1024, s.rssAfter / 1024);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int lines = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
    CVuroClient3App app;
    if (!app.InitInstance())
        return 1;
    auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    std::printf("room text, %d lines of 60 characters, cap %zu lines (oldest %zu dropped at once)\n", lines,
                kMaxChatLines, kTrimChatLines);
    Report("plain", lines, Run(*frame, 1025, lines, false));
    Report("mix", lines, Run(*frame, 1026, lines, true));
    return 0;
}
