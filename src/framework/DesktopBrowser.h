#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QUrl>

#include "net/WebPageOpener.h"

// The web page opener's browser service on the desktop: pages open with
// QDesktopServices::openUrl. Linux desktops have no cookie store shared with
// the browser, so the cookie hand-over is recorded (and logged) and the page
// opens without it. A page the desktop cannot open (no browser) is reported
// to the user with its address.
//
// The application installs it once at start-up:
//   static DesktopBrowser browser;  CWebPageOpener::SetDefaultService(&browser);
class DesktopBrowser final : public IWebBrowserService {
public:
    struct CookieHandOver {
        std::string url;
        std::string name;
        std::string data;
    };

    // How a URL is handed to the desktop; false when nothing could open it.
    using Launcher = std::function<bool(const QUrl&)>;

    // launcher: QDesktopServices::openUrl when empty.
    explicit DesktopBrowser(Launcher launcher = {});

    void SetCookie(const std::string& url, const std::string& name, const std::string& data) override;
    void OpenUrl(const std::string& url) override;

    const std::vector<CookieHandOver>& HandedOver() const { return cookies_; }

    // The URL text (Windows-1252 bytes, as the core builds it) as a QUrl:
    // bytes above 127 and characters not allowed in a URL are
    // percent-encoded byte by byte, everything else is kept as written.
    static QUrl ToQUrl(const std::string& url);

private:
    Launcher launcher_;
    std::vector<CookieHandOver> cookies_;
};
