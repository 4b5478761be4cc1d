#pragma once

#include "chat/ChatRichEdit.h"

#include <QScrollBar>
#include <QTest>

// Where a chat text's view stands, as the user sees it.

// The line at the top of the view and how far down its top is shown.
struct TopOfView {
    QString text;
    int y = 0;
    bool operator==(const TopOfView& other) const { return text == other.text && y == other.y; }
};

inline TopOfView TopOf(CChatRichEdit& edit)
{
    if (edit.Model().IsEmpty())
        return {};
    const int top = edit.TopLine();
    return {edit.Model().Line(top).text, edit.LineTop(top)};
}

inline char* toString(const TopOfView& top)
{
    return QTest::toString(QStringLiteral("\"%1\" at %2").arg(top.text).arg(top.y));
}

// The view shows the end of a text longer than itself.
inline bool AtEnd(const CChatRichEdit& edit)
{
    const QScrollBar* bar = edit.verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}
