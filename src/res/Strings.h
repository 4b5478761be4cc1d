#pragma once

#include <QString>

namespace res {

// The string table: the program's own texts and the framework texts it uses.
// An unknown identifier gives an empty string.
QString LoadString(int id);

// The status line prompt of a command: the part of its string before "\n".
QString CommandPrompt(int id);

} // namespace res
