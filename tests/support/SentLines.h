#pragma once

// What one of the client's chat connections has written, as razovevo-sim
// recorded it (control port SENT and CLEAR), read at a point where nothing
// the client wrote before is still on its way.
//
// The client writes through a buffered socket and the service reads each
// connection in its own time, so "the client has sent it" and "the service
// has it" are two moments. A marker line that the service ignores, written on
// the same connection, closes the gap: one TCP stream keeps its order, so once
// the marker is recorded every line written before it is recorded too.
#include "SimHarness.h"

#include "net/ChatSessionManager.h"
#include "net/ChatSocket.h"

#include <QByteArray>
#include <QList>
#include <QtTest>

class SentLines {
public:
    // who: the service's name of the connection (a key, or the newest
    // connection with that pseudonym); connectionId: the client's number of it.
    SentLines(quint16 controlPort, CChatSessionManager* sessions, int connectionId, QByteArray who = "Pierrot")
        : m_port(controlPort), m_sessions(sessions), m_connectionId(connectionId), m_who(std::move(who))
    {
    }

    // The lines recorded so far (TAB written \t), markers left out. Lines
    // still on their way are missing: use it only to wait for a line.
    QList<QByteArray> Now() const
    {
        QList<QByteArray> lines = control(m_port, "SENT " + m_who);
        if (lines.isEmpty() || !lines.first().startsWith("OK"))
            return {"<" + lines.value(0) + ">"};
        lines.removeFirst();
        lines.removeIf([](const QByteArray& line) { return line.startsWith(kMarkerCode + "\\t"); });
        return lines;
    }

    // Waits until the service has every line the client had written on the
    // connection before the call, and gives them (since the last CLEAR).
    // False when the connection is not logged in or the marker never arrives.
    bool Settle(QList<QByteArray>* lines = nullptr, int timeoutMs = 10000)
    {
        CChatSocket* socket = m_sessions ? m_sessions->FindConnection(m_connectionId) : nullptr;
        if (!socket || socket->GetState() != StateConnected)
            return false;
        const QByteArray marker = kMarkerCode + "\tmarque " + QByteArray::number(++s_markers);
        if (!socket->SendLine(marker.toStdString() + "\n"))
            return false;
        QByteArray recorded = marker;
        recorded.replace('\t', "\\t");
        const bool arrived = QTest::qWaitFor(
            [&] { return control(m_port, "SENT " + m_who).contains(recorded); }, timeoutMs);
        if (arrived && lines)
            *lines = Now();
        return arrived;
    }

    // Settles, then has the service forget: what it records afterwards is
    // what the following steps sent.
    bool Clear()
    {
        return Settle() && control(m_port, "CLEAR " + m_who).value(0).startsWith("OK");
    }

private:
    // A code the service does not know, which it therefore ignores.
    inline static const QByteArray kMarkerCode = "9999";

    quint16 m_port;
    CChatSessionManager* m_sessions;
    int m_connectionId;
    QByteArray m_who;
    // Never the same marker twice, so an old one cannot stand for a new one.
    inline static int s_markers = 0;
};
