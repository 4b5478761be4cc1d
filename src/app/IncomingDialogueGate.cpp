/*
 * Decides, per connection, whether a new private sender may open a window, from a sliding window
 * of recent opening times and the caller's count of windows peers have open. It also decides
 * whether a refusal must be told, keeping the reason last told so that a flood is told once per
 * reason.
 */
#include "app/IncomingDialogueGate.h"

#include "framework/Cp1252.h"

#include <QString>

CIncomingDialogueGate::CIncomingDialogueGate(Now now)
    : m_now(std::move(now))
{
}

CIncomingDialogueGate::Answer CIncomingDialogueGate::Admit(int connectionId, int openByPeers)
{
    Connection& connection = m_connections[connectionId];
    const Clock::time_point now = m_now();
    // Openings older than kPeriod leave the window, so with 10 allowed the eleventh new sender
    // within 60 seconds is refused.
    while (!connection.recent.empty() && now - connection.recent.front() >= kPeriod)
        connection.recent.pop_front();
    Answer answer;
    // TooMany is checked first, so when both bounds are passed the verdict is TooMany.
    if (openByPeers >= kMaxOpenByPeers)
        answer.verdict = TooMany;
    else if (int(connection.recent.size()) >= kMaxNewPerPeriod)
        answer.verdict = TooFast;
    if (answer.verdict == Open) {
        // Only admitted openings are recorded; refused senders do not lengthen the flood.
        connection.recent.push_back(now);
        // The flood is over once windows open again after a quiet period.
        if (now - connection.lastRefusal >= kPeriod)
            connection.told = Open;
        return answer;
    }
    connection.lastRefusal = now;
    // A run of TooFast refusals is told once; a switch to TooMany is told again.
    answer.tell = connection.told != answer.verdict;
    connection.told = answer.verdict;
    return answer;
}

void CIncomingDialogueGate::Forget(int connectionId)
{
    m_connections.erase(connectionId);
}

std::string CIncomingDialogueGate::RefusalText(Verdict verdict)
{
    switch (verdict) {
    case TooFast:
        return framework::ToCp1252(QString::fromUtf8(
            "Trop de nouveaux dialogues privés en peu de temps : pour le moment, les nouveaux dialogues privés "
            "que d'autres personnes vous ouvrent ne s'ouvrent plus et leurs messages ne sont pas affichés."));
    case TooMany:
        return framework::ToCp1252(QString::fromUtf8(
            "Trop de dialogues privés ouverts par d'autres personnes : tant que vous n'en fermez pas, les nouveaux "
            "dialogues privés que d'autres personnes vous ouvrent ne s'ouvrent plus et leurs messages ne sont pas "
            "affichés."));
    // Open has no notice and gives an empty string.
    default:
        return {};
    }
}
