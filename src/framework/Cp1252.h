#pragma once

#include <QString>
#include <string>

// Conversion between the client's Windows-1252 text and the QString of the
// widgets. Only widgets convert: the rest of the program keeps Windows-1252.
namespace framework {

QString FromCp1252(const std::string& text);
// Characters that Windows-1252 cannot hold become "?" or disappear, as on the chat wire.
std::string ToCp1252(const QString& text);

} // namespace framework
