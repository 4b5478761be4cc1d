/*
 * Keeps one private dialogue: the partner's and own records, the lines, and the connection's
 * routing. Incoming messages, notices and auto replies become ChatLines that AddLine stores, shows
 * through the LineAdded hint, signals and trims. The first record for an already named partner
 * recolours earlier lines. A send goes through the routing; when it is refused, one notice is
 * shown until a send succeeds or a new record arrives. Strings stay in Windows-1252 and are
 * converted only for the title.
 */
#include "chat/VuroPVDoc.h"

#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "host/ChatRouting.h"
#include "host/WebPages.h"
#include "host/WindowHost.h"
#include "res/ChatPalette.h"
#include "res/UserColours.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int kRed = 2;
constexpr int kSpeak = 1;

// Literals in this file are UTF-8, while the lines hold Windows-1252.
std::string Text(const char* utf8)
{
    return framework::ToCp1252(QString::fromUtf8(utf8));
}

} // namespace

int PrivateCategory(const ChatUser& user)
{
    return StatusOrSexColour(user);
}

// The cache is shared by every caller, so two stamps within the same second return the same string
// without another localtime_r call.
std::string TimeStamp(std::chrono::system_clock::time_point time)
{
    // A busy room stamps many lines within one second: convert each second once.
    static std::time_t lastSeconds = -1;
    static std::string lastStamp;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    if (seconds == lastSeconds)
        return lastStamp;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "(%2d:%2d:%2d) ", local.tm_hour, local.tm_min, local.tm_sec);
    lastSeconds = seconds;
    lastStamp = stamp;
    return lastStamp;
}

CVuroPVDoc::CVuroPVDoc(IWindowHost* host, IChatRouting* routing, IWebPages* webPages)
    : CVuroClient3Doc(host),
      m_routing(routing),
      m_webPages(webPages)
{
}

void CVuroPVDoc::OnUserInfo(const ChatUser& user)
{
    // A record comes when the dialogue (re)opens on a live connection.
    m_refusalShown = false;
    // The first record is taken whole; later ones keep the pseudonym already shown.
    if (!m_partner.pseudo.empty()) {
        // Records of code 82 carry no pseudonym: the one shown stays.
        ChatUser record = user;
        record.pseudo = m_partner.pseudo;
        m_partner = record;
        // Only the first record after the pseudonym is known recolours. Own lines (highlight set)
        // and partner lines are recategorised, and notices without a sender are skipped. Views get
        // only the changed lines, in a list on the stack, so they must use it during the call.
        if (m_partnerInfo == 0) {
            m_partnerInfo = 1;
            ChatLineRefs changed;
            for (ChatLine& line : m_lines) {
                if (line.senderPseudo.empty())
                    continue;
                const int category = PrivateCategory(line.highlight ? m_own : m_partner);
                if (category != line.category) {
                    line.category = category;
                    changed.push_back(&line);
                }
            }
            UpdateAllViews(nullptr, PvLinesRecoloured, static_cast<const ChatLineRefs*>(&changed));
        }
    } else {
        m_partner = user;
    }
    UpdateTitle();
}

void CVuroPVDoc::AddLine(ChatLine line)
{
    if (MarkNewText() && Host())
        Host()->RedrawTabs();
    // The hint carries the whole list and views show its back, so the push must come first.
    // Trimming comes last, after the views and listeners have seen the new line.
    m_lines.push_back(std::move(line));
    UpdateAllViews(nullptr, LineAdded, &m_lines);
    emit lineAdded(m_lines.back());
    if (const int cut = TrimOldestLines(m_lines))
        UpdateAllViews(nullptr, LinesTrimmed, cut);
}

void CVuroPVDoc::OnPrivateMessage(bool isCode73, int mode, int colour, const std::string& text)
{
    // A code 73 message is the user's own and is drawn highlighted; otherwise it is the partner's.
    const ChatUser& sender = isCode73 ? m_own : m_partner;
    ChatLine line;
    line.senderKey = sender.key;
    line.senderPseudo = sender.pseudo;
    line.category = PrivateCategory(sender);
    line.text = text;
    line.colour = colour;
    line.mode = mode;
    line.highlight = isCode73 ? 1 : 0;
    line.time = std::chrono::system_clock::now();
    SetModifiedFlag(true);
    AddLine(std::move(line));
}

void CVuroPVDoc::OnAutoReply(int mode, int colour, const std::string& text, const std::string& replyText)
{
    OnPrivateMessage(true, mode, colour, text);
    // The auto reply follows the user's message as a kRed partner line.
    OnPrivateMessage(false, kSpeak, kRed, Text("Répondeur : ") + replyText);
}

void CVuroPVDoc::OnPeerDisconnected()
{
    SetModifiedFlag(true);
    AddNotice(m_partner.pseudo + Text(" est déconnecté(e)."), false);
}

void CVuroPVDoc::OnPrivateRefused()
{
    SetModifiedFlag(true);
    AddNotice(m_partner.pseudo + Text(" n'accepte pas les PV."), false);
}

void CVuroPVDoc::AddNotice(const std::string& text, bool highlight)
{
    ChatLine line;
    line.text = text;
    line.colour = kRed;
    line.mode = kSpeak;
    line.highlight = highlight ? 1 : 0;
    line.time = std::chrono::system_clock::now();
    AddLine(std::move(line));
}

bool CVuroPVDoc::SendPrivateMessage(int mode, int colour, const std::string& text)
{
    if (m_routing && m_routing->SendPrivateMessage(m_partner.key, mode, colour, text, GetWindowNumber())) {
        m_refusalShown = false;
        return true;
    }
    // The highlighted refusal notice shows once, until a successful send or OnUserInfo clears
    // m_refusalShown.
    if (!m_refusalShown) {
        m_refusalShown = true;
        AddNotice(CVuroSalonDoc::NotConnectedText(), true);
    }
    return false;
}

void CVuroPVDoc::ToggleIgnorePeer()
{
    if (m_routing)
        m_routing->ToggleIgnoreOn(m_partner, GetWindowNumber());
}

void CVuroPVDoc::ToggleTimes()
{
    UpdateAllViews(nullptr, TimesToggled, &m_lines);
}

void CVuroPVDoc::WebAction(int kind)
{
    // Only kinds 1, 3 and 4 pass the partner's pseudonym; any other kind passes an empty string.
    const bool aboutPartner = kind == 1 || kind == 3 || kind == 4;
    // The room window of this connection gives the session: with no key the
    // main frame looks it up by number.
    if (m_webPages)
        m_webPages->OpenWebPage(kind, aboutPartner ? m_partner.pseudo : std::string(), GetWindowNumber(), {});
}

bool CVuroPVDoc::LineInfoAt(int position, InfoTipText& tip) const
{
    const ChatLine* found = nullptr;
    // Lines are in start order, so the reverse scan finds the last line starting at or before the
    // position.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
        if (it->start <= position) {
            found = &*it;
            break;
        }
    if (!found || found->senderPseudo.empty())
        return false;
    // Any sender key other than the partner's is taken as the user's own.
    const ChatUser& user = found->senderKey == m_partner.key ? m_partner : m_own;
    char age[16];
    std::snprintf(age, sizeof age, "%d", int(user.age));
    tip.text = std::string(age) + ", " + SexLetter(user.sex) + ", " + user.town + ", " + user.pseudo;
    tip.colour = CChatPalette::ChatColor(PrivateCategory(user));
    tip.hasColour = true;
    return true;
}

void CVuroPVDoc::UpdateTitle()
{
    SetTitle(framework::FromCp1252(m_partner.pseudo));
}

void CVuroPVDoc::OnCloseDocument()
{
    // Once IsClosed reports the document closed, it returns before telling the routing again.
    if (IsClosed())
        return;
    if (m_routing)
        m_routing->PrivateDialogueClosed(GetWindowKey(), GetWindowNumber());
    CVuroClient3Doc::OnCloseDocument();
}
