/*
 * Stands in for the dialogs in tests: each prompt method appends a Record to shown and, where the
 * caller expects an answer, pops the front of the matching queue, falling back to the cautious
 * answer when that queue is empty. ScopedScriptedPrompts swaps such a service in through
 * SetPrompts on construction and puts the previous one back on destruction, and the test scripts
 * and reads it through operator->.
 */
#include "framework/ScriptedPrompts.h"

#include <QDialog>

namespace framework {

QStringList ScriptedPrompts::Messages() const
{
    QStringList texts;
    // Only messages and questions are listed, in the order shown; file, menu and dialog records
    // are skipped.
    for (const Record& record : shown)
        if (record.kind == QLatin1String("message") || record.kind == QLatin1String("question"))
            texts << record.text;
    return texts;
}

void ScriptedPrompts::MessageBox(const QString& text)
{
    shown.push_back({QStringLiteral("message"), text, {}, {}});
}

bool ScriptedPrompts::AskYesNo(const QString& text)
{
    return AskYesNoTitled(text, {});
}

bool ScriptedPrompts::AskYesNoTitled(const QString& text, const QString& title)
{
    shown.push_back({QStringLiteral("question"), text, {}, title});
    if (yesNoAnswers.empty())
        return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::NextFileAnswer(const QString& kind, const QString& defaultName)
{
    // The record is made before the queue is read, so an unscripted prompt is still seen; the
    // filter is not recorded.
    shown.push_back({kind, defaultName, {}, {}});
    if (fileAnswers.empty())
        return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::GetOpenFileName(const QString& defaultName, const QString&)
{
    return NextFileAnswer(QStringLiteral("open"), defaultName);
}

QString ScriptedPrompts::GetSaveFileName(const QString& defaultName, const QString&)
{
    return NextFileAnswer(QStringLiteral("save"), defaultName);
}

int ScriptedPrompts::PopupMenu(const std::vector<PopupItem>& items, const QPoint&)
{
    shown.push_back({QStringLiteral("menu"), {}, items, {}});
    if (menuAnswers.empty())
        return 0;
    const int answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::RunModal(QDialog& dialog)
{
    shown.push_back({QStringLiteral("dialog"), dialog.windowTitle(), {}, {}});
    // Without onModal the dialog is recorded but never run.
    return onModal ? onModal(dialog) : QDialog::Rejected;
}

ScopedScriptedPrompts::ScopedScriptedPrompts()
{
    auto scripted = std::make_unique<ScriptedPrompts>();
    m_prompts = scripted.get();
    m_previous = SetPrompts(std::move(scripted));
}

ScopedScriptedPrompts::~ScopedScriptedPrompts()
{
    SetPrompts(std::move(m_previous));
}

} // namespace framework
