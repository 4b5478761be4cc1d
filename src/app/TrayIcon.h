#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace framework {
class MdiMainFrame;
}

// The program's icon in the desktop's notification area, where there is
// one: the count of unread private messages and mentions drawn on it, a
// menu of the main commands, and a click that brings the main window back.
// Closing the main window only hides it while the user asked for that and
// the icon is there to bring it back.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    // The icon is made whether or not the desktop shows a notification area
    // now: one that comes later (a panel started after the program) shows it.
    explicit CTrayIcon(framework::MdiMainFrame& frame);
    ~CTrayIcon() override;

    // Whether the desktop has a notification area now.
    bool IsAvailable() const;
    // Closes as with an area (or without one) whatever the desktop has (tests).
    void SetAvailable(bool available) { m_availableForced = available ? 1 : 0; }
    int Count() const { return m_count; }
    void SetCount(int count);
    const QIcon& Icon() const { return m_icon; }
    QString ToolTip() const;
    QMenu* Menu() const { return m_menu.get(); }

    // Whether a close request of the main window hides it instead of
    // quitting. Never after the user asked to quit.
    bool HidesOnClose() const;
    // The user asked to quit: the next close ends the program.
    void SetQuitting() { m_quitting = true; }

    // Shows, restores and brings forward the main window.
    void ShowFrame();

    // The application's icon with count (from 1) in a badge.
    static QIcon IconWithCount(int count);

private:
    QAction* AddCommand(QMenu& menu, const QString& text, int id);
    // "Ne pas déranger": its durations, and off.
    void AddDoNotDisturbMenu();

    framework::MdiMainFrame& m_frame;
    int m_availableForced = -1; // -1: ask the desktop
    bool m_quitting = false;
    int m_count = 0;
    QIcon m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
