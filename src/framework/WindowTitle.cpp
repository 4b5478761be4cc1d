/*
 * Doubles each "[*]" when setting a title and undoes that when reading it, so user text keeps its
 * brackets.
 */
#include "framework/WindowTitle.h"

#include <QWidget>

namespace framework {

namespace {

const QString kPlaceholder = QStringLiteral("[*]");
const QString kEscapedPlaceholder = QStringLiteral("[*][*]");

} // namespace

void SetPlainWindowTitle(QWidget& window, const QString& text)
{
    // Qt shows a doubled placeholder as one, literally.
    QString title = text;
    // "Ab[*]cd" is set as "Ab[*][*]cd"; PlainWindowTitle turns it back.
    title.replace(kPlaceholder, kEscapedPlaceholder);
    window.setWindowTitle(title);
}

QString PlainWindowTitle(const QWidget& window)
{
    QString title = window.windowTitle();
    title.replace(kEscapedPlaceholder, kPlaceholder);
    return title;
}

} // namespace framework
