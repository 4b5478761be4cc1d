#pragma once

#include "chat/ChatRichEdit.h"

#include <QStringList>

// What a chat text shows, character by character: each character with its
// colour, size and weight (a line break as "\n"), from first up to last
// (-1: the end).
inline QStringList ShownCharacters(const CChatRichEdit& edit, int first = 0, int last = -1)
{
    const QString text = edit.toPlainText();
    if (last < 0)
        last = edit.TextLength();
    QStringList shown;
    for (int i = first; i < last; ++i) {
        const ChatCharFormat format = edit.FormatAt(i);
        shown << QStringLiteral("%1 %2 %3%4")
                     .arg(text.at(i) == QLatin1Char('\n') ? QStringLiteral("\\n") : QString(text.at(i)))
                     .arg(format.colour.name())
                     .arg(format.twips)
                     .arg(format.bold ? " bold" : "");
    }
    return shown;
}

// Whether a position is the first character of a shown line.
inline bool StartsALine(const CChatRichEdit& edit, int position)
{
    const CChatTextModel& model = edit.Model();
    return model.LineStart(model.LineAt(position)) == position;
}
