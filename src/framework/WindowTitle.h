#pragma once

#include <QString>

class QWidget;

namespace framework {

// Qt reads "[*]" in a window title as the place of the modified mark and
// drops it. Titles carry user and server text (a pseudonym "Ab[*]cd"), so
// they are set and read through these, which keep such text as it is written.
void SetPlainWindowTitle(QWidget& window, const QString& text);
// The text a title set with SetPlainWindowTitle shows.
QString PlainWindowTitle(const QWidget& window);

} // namespace framework
