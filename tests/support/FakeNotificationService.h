/*
 * Serves the freedesktop notification interface for tests. Start exports the object's scriptable
 * slots at the standard path and claims the service name on the bus it was given. Stop, which the
 * destructor also runs, releases both. Each Notify call is appended to shown together with the id
 * it answered. InvokeAction and Close emit the signals for a click or a dismissal from this
 * object's path, so the code under test receives them as coming from the service.
 */
#pragma once

// A notification service of the test's own on the test's private session
// bus: records every Notify, answers with ids of its own, and sends the
// signals a user's click or close makes.

#include <QtDBus>
#include <QtTest>

namespace fake_notifications {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

struct Shown {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0;  // what the service answered
};

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationService(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~FakeNotificationService() override { Stop(); }

    bool Start()
    {
        // Because of &&, the service name is claimed only once the object has been exported.
        return bus_.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots) &&
               bus_.registerService(kService);
    }
    void Stop()
    {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kPath);
    }
    void Emit(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
        signal.setArguments(arguments);
        // Inside this void function, a failed QVERIFY marks the test failed and returns from Emit
        // only. The caller carries on.
        QVERIFY(bus_.send(signal));
    }
    void InvokeAction(uint id, const QString& action) { Emit(QStringLiteral("ActionInvoked"), {id, action}); }
    void Close(uint id, uint reason) { Emit(QStringLiteral("NotificationClosed"), {id, reason}); }

    QList<Shown> shown;

public slots:
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                             const QString& body, const QStringList& actions, const QVariantMap& hints,
                             int timeout)
    {
        // A non-zero replacesId is echoed back as the id. Otherwise ids count up from 41, because
        // lastId_ starts at 40 and is incremented before use.
        const uint id = replacesId != 0 ? replacesId : ++lastId_;
        shown.append({appName, replacesId, icon, summary, body, actions, hints, timeout, id});
        return id;
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // Emits NotificationClosed for the id straight away, whether or not Notify ever returned that
    // id.
    Q_SCRIPTABLE void CloseNotification(uint id) { Close(id, 3); }

private:
    QDBusConnection bus_;
    uint lastId_ = 40;
};

} // namespace fake_notifications
