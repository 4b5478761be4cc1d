#include "framework/DesktopBrowser.h"

#include "framework/Cp1252.h"
#include "framework/Prompts.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBrowser, "vuro.browser")

QString FailureText(const std::string& url)
{
    // The address on a line of its own: it reads and copies whole, and never
    // passes for markup in the message box.
    return QStringLiteral("Impossible d'ouvrir la page :\n") + framework::FromCp1252(url);
}

} // namespace

DesktopBrowser::DesktopBrowser(Launcher launcher)
    : launcher_(launcher ? std::move(launcher) : Launcher(&QDesktopServices::openUrl))
{
}

void DesktopBrowser::SetCookie(const std::string& url, const std::string& name, const std::string& data)
{
    cookies_.push_back({url, name, data});
    qCInfo(lcBrowser) << "cookie hand-over (no shared cookie store on this desktop):" << QByteArray::fromStdString(url)
                      << QByteArray::fromStdString(name);
}

void DesktopBrowser::OpenUrl(const std::string& url)
{
    // Without a browser the desktop refuses quietly; the user clicked and must know.
    if (!launcher_(ToQUrl(url)))
        framework::prompts().MessageBox(FailureText(url));
}

QUrl DesktopBrowser::ToQUrl(const std::string& url)
{
    static const QByteArray kKeep = "!#$&'()*+,/:;=?@[]~-._%";
    QByteArray encoded;
    encoded.reserve(static_cast<qsizetype>(url.size()) * 3);
    for (unsigned char c : url) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c < 0x80 && kKeep.contains(static_cast<char>(c)));
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}
