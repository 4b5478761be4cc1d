#include "app/TrayIcon.h"

#include "framework/ChatOptions.h"
#include "framework/MdiMainFrame.h"
#include "res/Icons.h"
#include "res/Resource.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <utility>

using framework::ChatOptions;

CTrayIcon::CTrayIcon(framework::MdiMainFrame& frame)
    : QObject(&frame)
    , m_frame(frame)
    , m_icon(IconWithCount(0))
    , m_menu(std::make_unique<QMenu>())
{
    connect(m_menu->addAction(QStringLiteral("Afficher")), &QAction::triggered, this, &CTrayIcon::ShowFrame);
    AddCommand(*m_menu, QStringLiteral("Co&nnexion/Nouveau Salon"), res::ID_CONNECT_NEW_ROOM);
    AddCommand(*m_menu, QStringLiteral("&Deconnection"), res::ID_DISCONNECT);
    AddDoNotDisturbMenu();
    m_menu->addSeparator();
    AddCommand(*m_menu, QStringLiteral("&Quitter"), res::ID_APP_EXIT);
    m_tray = std::make_unique<QSystemTrayIcon>(m_icon);
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(ToolTip());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            ShowFrame();
    });
    m_tray->show();
}

CTrayIcon::~CTrayIcon() = default;

QAction* CTrayIcon::AddCommand(QMenu& menu, const QString& text, int id)
{
    // The same command as the main menu's, through the same routing.
    QAction* action = menu.addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] {
        if (id == res::ID_APP_EXIT)
            m_quitting = true;
        m_frame.RouteCommand(id);
    });
    return action;
}

void CTrayIcon::AddDoNotDisturbMenu()
{
    QMenu* menu = m_menu->addMenu(QStringLiteral("Ne pas déranger"));
    for (const auto& [text, id] : {std::pair{"Pendant 30 min", res::ID_DND_30_MIN},
                                   std::pair{"Pendant 1 h", res::ID_DND_1_HOUR},
                                   std::pair{"Pendant 2 h", res::ID_DND_2_HOURS},
                                   std::pair{"Jusqu'à désactivation", res::ID_DND_UNTIL_OFF}})
        AddCommand(*menu, QString::fromUtf8(text), id)->setCheckable(true);
    AddCommand(*menu, QStringLiteral("Désactiver"), res::ID_DND_OFF);
    // The items show the state of the main menu's, as they are when it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions()) {
            const framework::CmdUI ui = m_frame.CommandState(action->data().toInt());
            action->setEnabled(ui.enabled);
            action->setChecked(ui.checked);
        }
    });
}

void CTrayIcon::SetCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    m_icon = IconWithCount(count);
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(ToolTip());
}

QString CTrayIcon::ToolTip() const
{
    if (m_count == 0)
        return QStringLiteral("VuroClient3");
    if (m_count == 1)
        return QStringLiteral("VuroClient3 : 1 message non lu");
    return QStringLiteral("VuroClient3 : %1 messages non lus").arg(m_count);
}

bool CTrayIcon::IsAvailable() const
{
    return m_availableForced >= 0 ? m_availableForced == 1 : QSystemTrayIcon::isSystemTrayAvailable();
}

bool CTrayIcon::HidesOnClose() const
{
    return IsAvailable() && !m_quitting && ChatOptions::Instance().Get(ChatOptions::TrayOnCloseOption);
}

void CTrayIcon::ShowFrame()
{
    if (m_frame.isMinimized())
        m_frame.showNormal();
    else
        m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
}

QIcon CTrayIcon::IconWithCount(int count)
{
    if (count <= 0)
        return res::AppIcon();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = res::AppIconPixmap(size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qMax(7, size * (text.size() > 2 ? 3 : 5) / 10));
        painter.setFont(font);
        const int width = qMin(size, qMax(size * 6 / 10, painter.fontMetrics().horizontalAdvance(text) + size / 8));
        const QRect badge(size - width, size - size * 6 / 10, width, size * 6 / 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd0, 0x20, 0x20));
        painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
