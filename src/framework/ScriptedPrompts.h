#pragma once

#include "framework/Prompts.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace framework {

// A prompts service for tests: records every prompt and answers from queues
// that the test fills. An answer not scripted is the cautious one: No, an
// empty file name, no menu command, a rejected dialog.
class ScriptedPrompts : public Prompts {
public:
    struct Record {
        QString kind; // "message", "question", "open", "save", "menu", "dialog"
        QString text; // message text, default file name, dialog title
        std::vector<PopupItem> menu;
        QString title; // a question's own title; empty for the application title
    };

    std::vector<Record> shown;
    std::deque<bool> yesNoAnswers;
    std::deque<QString> fileAnswers;
    std::deque<int> menuAnswers;
    // Called with each modal dialog instead of running it; returns the result.
    std::function<int(QDialog&)> onModal;

    QStringList Messages() const;

    void MessageBox(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    bool AskYesNoTitled(const QString& text, const QString& title) override;
    QString GetOpenFileName(const QString& defaultName, const QString& filter) override;
    QString GetSaveFileName(const QString& defaultName, const QString& filter) override;
    int PopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos) override;
    int RunModal(QDialog& dialog) override;

private:
    QString NextFileAnswer(const QString& kind, const QString& defaultName);
};

// Installs a ScriptedPrompts for the life of the scope, then puts back the previous service.
class ScopedScriptedPrompts {
public:
    ScopedScriptedPrompts();
    ~ScopedScriptedPrompts();
    ScopedScriptedPrompts(const ScopedScriptedPrompts&) = delete;
    ScopedScriptedPrompts& operator=(const ScopedScriptedPrompts&) = delete;

    ScriptedPrompts* operator->() { return m_prompts; }
    ScriptedPrompts& operator*() { return *m_prompts; }

private:
    ScriptedPrompts* m_prompts;
    std::unique_ptr<Prompts> m_previous;
};

} // namespace framework
