#pragma once

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace framework {

// One entry of a pop-up menu built for Prompts::PopupMenu.
struct PopupItem {
    int id = 0;             // 0: separator
    QString text;
    bool enabled = true;
    bool isDefault = false; // drawn bold, as the default item
    bool checked = false;   // shows a check mark
};

// Every modal interaction of the program goes through this service, so that
// tests can answer instead of a user and never block on a real dialog.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box with an OK button, titled with the application title.
    virtual void MessageBox(const QString& text) = 0;
    // A Yes/No question titled with the application title; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The same question under a title of its own.
    virtual bool AskYesNoTitled(const QString& text, const QString& title)
    {
        (void)title;
        return AskYesNo(text);
    }
    // File dialogs; an empty result means cancelled.
    virtual QString GetOpenFileName(const QString& defaultName, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& defaultName, const QString& filter) = 0;
    // A pop-up menu at a screen position; the chosen command id, or 0.
    virtual int PopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos) = 0;
    // Runs a dialog modally; returns its result code (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
};

// The prompts in use. The real Qt service until SetPrompts installs another.
Prompts& prompts();
// Installs a service and returns the previous one; nullptr restores the real one.
std::unique_ptr<Prompts> SetPrompts(std::unique_ptr<Prompts> service);

// The real service: Qt dialogs, parented to the active window.
class QtPrompts : public Prompts {
public:
    void MessageBox(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    bool AskYesNoTitled(const QString& text, const QString& title) override;
    QString GetOpenFileName(const QString& defaultName, const QString& filter) override;
    QString GetSaveFileName(const QString& defaultName, const QString& filter) override;
    int PopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos) override;
    int RunModal(QDialog& dialog) override;
};

} // namespace framework
