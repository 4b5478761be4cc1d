// "Ne pas déranger": its commands, the countdown in the status bar, the
// notifications held while it is on, and the busy flag it may set.
#include "app/ChatFrame.h"

#include "app/DoNotDisturb.h"
#include "app/NotificationCentre.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "lists/VuroAmisDoc.h"
#include "res/Resource.h"

#include <QLabel>
#include <QStatusBar>

using framework::ChatOptions;
using namespace std::chrono_literals;

namespace {

constexpr int kBusyBit = CVuroAmisDoc::kBusyBit;

} // namespace

void CChatFrame::MakeDoNotDisturb()
{
    connect(m_doNotDisturb, &CDoNotDisturb::started, this, &CChatFrame::DoNotDisturbStarted);
    connect(m_doNotDisturb, &CDoNotDisturb::ended, this, &CChatFrame::DoNotDisturbEnded);
    connect(m_doNotDisturb, &CDoNotDisturb::changed, this, &CChatFrame::ShowDoNotDisturbCountdown);
}

bool CChatFrame::OnUpdateDoNotDisturbCommand(int id, framework::CmdUI& ui) const
{
    const CDoNotDisturb& quiet = *m_doNotDisturb;
    switch (id) {
    case res::ID_DND_30_MIN:
        ui.SetCheck(quiet.Chosen() == 30min);
        return true;
    case res::ID_DND_1_HOUR:
        ui.SetCheck(quiet.Chosen() == 1h);
        return true;
    case res::ID_DND_2_HOURS:
        ui.SetCheck(quiet.Chosen() == 2h);
        return true;
    case res::ID_DND_UNTIL_OFF:
        ui.SetCheck(quiet.GetMode() == CDoNotDisturb::Mode::UntilOff);
        return true;
    case res::ID_DND_OFF:
        ui.Enable(quiet.IsOn());
        return true;
    case res::ID_DND_TOGGLE:
        return true;
    default:
        return false;
    }
}

bool CChatFrame::OnDoNotDisturbCommand(int id)
{
    switch (id) {
    case res::ID_DND_30_MIN:
        m_doNotDisturb->StartFor(30min);
        return true;
    case res::ID_DND_1_HOUR:
        m_doNotDisturb->StartFor(1h);
        return true;
    case res::ID_DND_2_HOURS:
        m_doNotDisturb->StartFor(2h);
        return true;
    case res::ID_DND_UNTIL_OFF:
        m_doNotDisturb->StartUntilOff();
        return true;
    case res::ID_DND_OFF:
        m_doNotDisturb->Stop();
        return true;
    case res::ID_DND_TOGGLE:
        m_doNotDisturb->Toggle();
        return true;
    default:
        return false;
    }
}

void CChatFrame::DoNotDisturbStarted()
{
    m_notifications->SetHolding(true);
    for (CVuroSalonDoc* room : RoomWindows())
        if (room->State() == StateConnected)
            BusyWhileQuiet(*room);
}

void CChatFrame::BusyWhileQuiet(const CVuroSalonDoc& room)
{
    if (!m_doNotDisturb->IsOn() || !ChatOptions::Instance().Get(ChatOptions::DoNotDisturbBusyOption))
        return;
    // Once per identity: later reports of its flags are the user's doing or
    // the server's answer.
    const std::string& identity = room.GetWindowKey();
    if (!m_quietIdentities.insert(identity).second)
        return;
    // Busy as the friends window's box makes it; a flag the user had set stays theirs.
    const int flags = room.Params().own.flags;
    if (flags & kBusyBit)
        return;
    m_busyWhileAway.insert(identity);
    SendFlagsForIdentity(flags | kBusyBit, identity);
}

void CChatFrame::DoNotDisturbEnded()
{
    const std::set<std::string> identities = std::move(m_busyWhileAway);
    m_busyWhileAway.clear();
    m_quietIdentities.clear();
    for (const std::string& identity : identities) {
        const int connectionId = FindRoomWindow(StateConnected, false, identity);
        const CVuroSalonDoc* room = FindRoom(connectionId);
        if (room && (room->Params().own.flags & kBusyBit))
            SendFlagsForIdentity(room->Params().own.flags & ~kBusyBit, identity);
    }
    m_notifications->SetHolding(false);
}

void CChatFrame::NoteOwnFlagsChoice(int flags, const std::string& identity)
{
    // Clearing the busy flag that is shown is the user's choice: it holds
    // when "Ne pas déranger" ends. Other flags keep the busy bit as it is.
    if (!m_busyWhileAway.count(identity) || (flags & kBusyBit))
        return;
    const CVuroSalonDoc* room = FindRoom(FindRoomWindow(StateConnected, false, identity));
    if (room && (room->Params().own.flags & kBusyBit))
        m_busyWhileAway.erase(identity);
}

void CChatFrame::ShowDoNotDisturbCountdown()
{
    const QString text = m_doNotDisturb->CountdownText();
    if (!m_doNotDisturbPane) {
        if (text.isEmpty())
            return;
        m_doNotDisturbPane = new QLabel(statusBar());
        m_doNotDisturbPane->setObjectName(QStringLiteral("DoNotDisturb"));
        m_doNotDisturbPane->setTextFormat(Qt::PlainText);
        m_doNotDisturbPane->setFrameShape(QFrame::Panel);
        m_doNotDisturbPane->setFrameShadow(QFrame::Sunken);
        // Left of the other panes, after the message pane.
        statusBar()->insertPermanentWidget(1, m_doNotDisturbPane);
    }
    m_doNotDisturbPane->setText(QStringLiteral("Ne pas déranger : %1").arg(text));
    m_doNotDisturbPane->setVisible(!text.isEmpty());
}
