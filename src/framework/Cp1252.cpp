#include "framework/Cp1252.h"

#include "net/TextConverter.h"

namespace framework {

// One mapping serves the wire and the widgets, so what a user types is what
// the server receives.
QString FromCp1252(const std::string& text)
{
    std::string utf8;
    CTextConverter().ToUtf8(text, utf8);
    return QString::fromUtf8(utf8);
}

std::string ToCp1252(const QString& text)
{
    std::string cp1252;
    CTextConverter().FromUtf8(text.toStdString(), cp1252);
    return cp1252;
}

} // namespace framework
