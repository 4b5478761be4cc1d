#pragma once

#include "net/RecordingManager.h"
#include "support/FakeNotificationService.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroSalonDoc.h"
#include "framework/DocTemplate.h"

#include <QDBusConnection>
#include <QtTest>

#include <memory>
#include <string>

// The main window as the notification tests want it: logged in as "Toto" on
// an in-memory connection, in "#France 1", the room in front, and a
// notification service of its own on the test's private session bus (a new
// bus connection each round, so nothing of a round reaches the next).
class NotifyingFrame {
public:
    static constexpr int kRoom = 1025;

    // Call from init(); on failure the test is marked failed (see
    // QTest::currentTestFailed()).
    void Start()
    {
        ++m_round;
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, BusName()));
        service = std::make_unique<fake_notifications::FakeNotificationService>(*bus);
        QVERIFY(service->Start());

        app = std::make_unique<CVuroClient3App>();
        QVERIFY(app->InitInstance());
        frame = qobject_cast<CSessionFrame*>(app->MainWindow());
        QVERIFY(frame);
        room = qobject_cast<CVuroSalonDoc*>(frame->CreateWindow(frame->templates.room, kRoom, "demo"));
        QVERIFY(room);
        sockets = std::make_unique<FakeSocketFactory>();
        CAsyncSocket::SetFactory(sockets.get());
        CChatSessionManager* sessions = frame->GetSessionManager();
        QCOMPARE(sessions->CreateConnection(), kRoom);
        QVERIFY(LoginInMemory(*sessions, *sockets, kRoom));
        frame->OnIdentity(TestParams(), kRoom);
        QCOMPARE(room->GetOwnUser().pseudo, std::string("Toto"));
        RoomInfo france;
        france.name = "France";
        france.number = 1;
        frame->OnRoomEntered(france, false, kRoom);
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QCOMPARE(frame->GetActiveDocument(), room);
    }

    // Call from cleanup().
    void Stop()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sockets.reset();
        service.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(BusName());
        frame = nullptr;
        room = nullptr;
    }

    // Bytes from the server on the logged-in connection.
    void Receive(const std::string& bytes) { sockets->current->Deliver(bytes); }

    static std::string PrivateLine(const std::string& key, const std::string& pseudo, const std::string& text)
    {
        return "72\t" + key + "\t0\t" + pseudo + "\t0100" + text + "\n";
    }
    static std::string RoomLine(const std::string& key, const std::string& pseudo, const std::string& text)
    {
        return "70\t" + key + "\t0\t" + pseudo + "\t0100" + text + "\n";
    }

    std::unique_ptr<FakeSocketFactory> sockets; // outlives the connections
    std::unique_ptr<CVuroClient3App> app;
    CSessionFrame* frame = nullptr;
    CVuroSalonDoc* room = nullptr;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<fake_notifications::FakeNotificationService> service;

private:
    QString BusName() const { return QStringLiteral("service%1").arg(m_round); }

    int m_round = 0;
};
