/*
 * Keeps one process-wide prompts service in a function-local static, which starts as the Qt
 * implementation and can be swapped for another. The Qt methods each run a modal Qt dialog or menu
 * parented to whatever window is active, titled with the application's display name unless a title
 * is given.
 */
#include "framework/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace framework {

namespace {

// Created on first use, so prompts() has a service even if SetPrompts is never called; prompts()
// and SetPrompts share this one slot.
std::unique_ptr<Prompts>& Installed()
{
    static std::unique_ptr<Prompts> service = std::make_unique<QtPrompts>();
    return service;
}

QString AppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace

Prompts& prompts()
{
    return *Installed();
}

std::unique_ptr<Prompts> SetPrompts(std::unique_ptr<Prompts> service)
{
    // A null argument becomes a new Qt service, so the slot never holds null and prompts() can
    // always dereference it.
    if (!service)
        service = std::make_unique<QtPrompts>();
    // After the swap the parameter holds the old service, which goes back to the caller to own.
    std::swap(Installed(), service);
    return service;
}

void QtPrompts::MessageBox(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, AppTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    // Messages may quote user or server text (an address, a name): never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPrompts::AskYesNo(const QString& text)
{
    return AskYesNoTitled(text, AppTitle());
}

bool QtPrompts::AskYesNoTitled(const QString& text, const QString& title)
{
    // An empty title falls back to the application title.
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? AppTitle() : title, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::GetOpenFileName(const QString& defaultName, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), AppTitle(), defaultName, filter);
}

QString QtPrompts::GetSaveFileName(const QString& defaultName, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), AppTitle(), defaultName, filter);
}

int QtPrompts::PopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos)
{
    QMenu menu(QApplication::activeWindow());
    for (const PopupItem& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Only checked items are made checkable, so unchecked items show no empty check box.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.isDefault) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu.setDefaultAction(action);
        }
    }
    const QAction* chosen = menu.exec(globalPos);
    // A dismissed menu returns null, reported as 0, the same id a separator carries.
    return chosen ? chosen->data().toInt() : 0;
}

int QtPrompts::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace framework
