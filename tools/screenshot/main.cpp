// Drives the client for the README's picture: logs in with the profile of
// the current folder (the demo profile of scripts/screenshot.sh, pointing at
// razovevo-sim with its bots), joins "#France 1", waits for the room to
// talk, opens a private dialogue with one of its bots and says hello there,
// waits for the answer, shows the room and the dialogue side by side, and
// saves a picture of the main window.
//
// Other pictures:
//   --reading-aids  the reader's aids: time stamps in the room, a link, the
//                   unread marker (the dialogue is in front while the room
//                   talks) and the find bar;
//   --notification  the whole screen when the bot's answer comes into the
//                   dialogue while the room is in front (the desktop's
//                   notification service draws it);
//   --options       the "Options générales" dialog over the windows;
//   --requests      two strangers' requests in the room's bar;
//   --dnd           "Ne pas déranger": its countdown and its menu items;
//   --spell         the room's input line with misspelled words underlined
//                   and the menu of one of them open.
//
//   vuro-screenshot [--reading-aids | --notification | --options | --requests | --dnd | --spell] <picture.png>
#include "app/SessionFrame.h"
#include "app/StartOptions.h"
#include "app/VuroClient3App.h"
#include "chat/ChatInputLine.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "lists/VuroSalonsDoc.h"
#include "res/Resource.h"
#include "settings/GeneralOptionsDialog.h"
#include "spell/SpellChecker.h"
#include "spell/SpellHighlighter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until the condition holds, or false after the wait.
bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

bool Fail(const char* what)
{
    std::fprintf(stderr, "vuro-screenshot: %s\n", what);
    return false;
}

// The whole screen: menus, dialogs and the desktop's notifications with the window.
bool SaveScreen(const QString& picture)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(picture, "PNG") || Fail("cannot write the picture");
}

int OthersLines(const CVuroSalonDoc& room, const std::string& own)
{
    int count = 0;
    for (const ChatLine& line : room.Lines())
        count += !line.senderKey.empty() && line.senderKey != own;
    return count;
}

enum class Picture { Main, ReadingAids, Notification, Options, DoNotDisturb, Spell };

// "Ne pas déranger" for an hour: the countdown in the status bar and the
// "Option" menu open on its items.
bool ShootDoNotDisturb(CSessionFrame& frame, const QString& picture)
{
    frame.RouteCommand(res::ID_DND_1_HOUR);
    for (QMenu* menu : frame.Menus())
        if (menu->title() == QStringLiteral("&Option")) {
            frame.UpdateCommandStates();
            menu->popup(frame.menuBar()->mapToGlobal(frame.menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
        }
    WaitFor([] { return false; }, 500);
    return SaveScreen(picture);
}

// A line being typed in the room with two typos, the menu of the first open.
bool SpellPicture(CVuroSalonView& roomView, const QString& picture)
{
    CChatInputLine* input = roomView.Input();
    input->setFocus();
    input->setText(QStringLiteral("Bonjoure à tous ! Quelqu'un était au concer d'hier soir ?"));
    CSpellHighlighter& spelling = input->Spelling();
    if (!WaitFor([&] { return spelling.Marks().size() >= 2; }, 60000))
        return Fail("no spelling marks");
    const QRect first = spelling.UnderlineRects().front();
    const QPoint on(first.center().x(), input->height() / 2);
    QMenu* menu = spelling.CreateContextMenu(on).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Above the line, which stays in view.
    menu->popup(input->mapToGlobal(QPoint(first.left(), -menu->sizeHint().height())));
    WaitFor([] { return false; }, 500);  // the menu painted
    return SaveScreen(picture);
}

bool Drive(CSessionFrame& frame, const QString& picture, Picture kind)
{
    const bool aids = kind == Picture::ReadingAids;
    if (aids)
        framework::ChatOptions::Instance().SetRoomTimeStamps(true);
    // No window manager on the display: the window takes the screen itself.
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    frame.show();
    const auto room = [&frame]() -> CVuroSalonDoc* {
        const auto& docs = frame.templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    };
    if (!frame.RouteCommand(res::ID_CONNECT_NEW_ROOM)
        || !WaitFor([&] { return room() && room()->State() == StateConnected && !room()->Params().own.key.empty(); },
                    30000))
        return Fail("no login");
    auto* directory =
        qobject_cast<CVuroSalonsDoc*>(frame.FindDocument(frame.templates.roomDirectory, 300, {}, false));
    if (!WaitFor([&] { return directory != nullptr || (directory = qobject_cast<CVuroSalonsDoc*>(frame.FindDocument(
                                                         frame.templates.roomDirectory, 300, {}, false))); },
                 30000))
        return Fail("no room directory");
    RoomInfo france;
    france.name = "France";
    france.number = 1;
    france.kind = 4;
    directory->JoinRoom(france, -1);
    CVuroSalonDoc* salon = room();
    const std::string own = salon->Params().own.key;
    if (!WaitFor([&] { return salon->Room().name == "France" && salon->Members().size() > 2; }, 30000))
        return Fail("no room");

    // A bot of the room to talk to in private.
    ChatUser partner;
    for (const ChatUser& member : salon->Members())
        if (member.key != own && member.key.rfind('b', 0) == 0) {
            partner = member;
            break;
        }
    if (partner.key.empty())
        return Fail("no bot in the room");
    frame.OpenPrivateDialogue(partner, salon->GetWindowNumber());
    CVuroPVDoc* dialogue = nullptr;
    if (!WaitFor([&] { return (dialogue = frame.FindDialogue(salon->GetWindowNumber(), partner.key)) != nullptr; },
                 10000))
        return Fail("no dialogue");
    auto* view = qobject_cast<CVuroPVView*>(dialogue->Views().front());
    qobject_cast<QLineEdit*>(view->Control(res::IDC_PV_INPUT))->setText(QStringLiteral("Bonsoir ! Tu vas au concert ce soir ?"));
    qobject_cast<QPushButton*>(view->Control(res::IDC_PV_SEND))->click();
    if (kind == Picture::Notification) {
        // The answer comes while the room is in front: the desktop tells it.
        frame.ActivateWindow(salon);
        if (!WaitFor([&] { return dialogue->Lines().size() >= 2; }, 30000))
            return Fail("no answer in the dialogue");
        WaitFor([] { return false; }, 1500);  // the notification drawn
        return SaveScreen(picture);
    }
    if (!WaitFor([&] { return dialogue->Lines().size() >= 2; }, 30000))
        return Fail("no answer in the dialogue");

    auto* roomView = qobject_cast<CVuroSalonView*>(salon->Views().front());
    if (aids) {
        // A line with an address, then the room talks behind the dialogue.
        frame.ActivateWindow(salon);
        roomView->Input()->setText(QStringLiteral("Le programme du concert : https://www.example.org/concert ."));
        const std::size_t lines = salon->Lines().size();
        roomView->OnSend();
        WaitFor([&] { return salon->Lines().size() > lines; }, 10000);  // the line comes back
        WaitFor([] { return false; }, 300);
        const int before = OthersLines(*salon, own);
        frame.ActivateWindow(dialogue);
        WaitFor([&] { return OthersLines(*salon, own) >= before + 5; }, 90000);
    } else {
        // The room talks for a while (the bots greet the newcomer too).
        WaitFor([&] { return OthersLines(*salon, own) >= 10; }, 90000);
    }

    // The room on the left, the dialogue on the right, over the lists.
    const QRect area = frame.MdiClient()->viewport()->rect();
    const int split = area.width() / 2;
    framework::MdiChildFrame* roomFrame = salon->Views().front()->ParentFrame();
    framework::MdiChildFrame* dialogueFrame = dialogue->Views().front()->ParentFrame();
    dialogueFrame->setGeometry(split, 0, area.width() - split, area.height());
    dialogueFrame->raise();
    roomFrame->setGeometry(0, 0, split, area.height());
    frame.ActivateWindow(salon);
    if (aids) {
        roomView->Text()->OpenFind();
        roomView->Text()->SetFindText(QStringLiteral("concert"));
    }
    WaitFor([] { return false; }, 500);  // the last lines and the tiling painted
    if (kind == Picture::DoNotDisturb)
        return ShootDoNotDisturb(frame, picture);
    if (kind == Picture::Spell)
        return SpellPicture(*roomView, picture);
    if (kind == Picture::Options) {
        CGeneralOptionsDialog options(&frame);
        options.ReadOptions();
        options.show();
        options.move(frame.geometry().center() - options.rect().center());
        WaitFor([] { return false; }, 500);
        return SaveScreen(picture);
    }
    if (!frame.grab().save(picture, "PNG"))
        return Fail("cannot write the picture");
    return true;
}

// --requests: two strangers of the room write to the user with the
// requests option on; the room's bar holds them while the usual picture is
// taken.
bool DriveRequests(CSessionFrame& frame, const QString& picture)
{
    framework::ChatOptions::Instance().Set(framework::ChatOptions::StrangerRequestsOption, true);
    QTimer strangers;
    const auto write = [&frame, &strangers] {
        const auto& docs = frame.templates.room->Documents();
        auto* salon = docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
        if (!salon || salon->Room().name != "France" || salon->Members().size() < 6)
            return;
        strangers.stop();
        // The last bots of the list: the usual picture talks with the first.
        const std::string lines[] = {
            framework::ToCp1252(QStringLiteral("Salut ! Tu es d'où ? Je cherche quelqu'un pour le concert")),
            "Bonsoir, on peut discuter un peu ?"};
        int written = 0;
        for (auto it = salon->Members().rbegin(); it != salon->Members().rend() && written < 2; ++it)
            if (it->key.rfind('b', 0) == 0 && it->key != salon->Params().own.key) {
                frame.OnPrivateMessage(*it, false, 1, written == 0 ? 6 : 9, lines[written], salon->GetWindowNumber());
                ++written;
            }
    };
    QObject::connect(&strangers, &QTimer::timeout, &frame, write);
    strangers.start(100);
    return Drive(frame, picture, Picture::Main);
}

} // namespace

int main(int argc, char* argv[])
{
    SetApplicationNames();
    QApplication qtApp(argc, argv);
    Picture kind = Picture::Main;
    if (argc == 3) {
        const QByteArray mode = argv[1];
        kind = mode == "--reading-aids" ? Picture::ReadingAids
             : mode == "--notification" ? Picture::Notification
             : mode == "--options"      ? Picture::Options
             : mode == "--dnd"          ? Picture::DoNotDisturb
             : mode == "--spell"        ? Picture::Spell
                                        : Picture::Main;
    }
    if (argc < 2 || argc > 3 || (argc == 3 && kind == Picture::Main && QByteArray(argv[1]) != "--requests")) {
        std::fprintf(stderr, "usage: vuro-screenshot [--reading-aids | --notification | --options | --requests | --dnd | --spell] <picture.png>\n");
        return 2;
    }
    CVuroClient3App app;
    if (!app.InitInstance())
        return 1;
    auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
    if (frame && argc == 3 && QByteArray(argv[1]) == "--requests")
        return DriveRequests(*frame, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    const bool done = frame && Drive(*frame, QString::fromLocal8Bit(argv[argc - 1]), kind);
    return done ? 0 : 1;
}
