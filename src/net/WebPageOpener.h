#pragma once

#include <string>
#include <vector>

#include "net/ChatRecords.h"

// The platform services of the web pages: the system cookie store and the
// default-browser launch. The framework's implementation
// (src/framework/DesktopBrowser.h) opens the page with the desktop's
// default handler; tests install a recording one.
class IWebBrowserService {
public:
    virtual ~IWebBrowserService() = default;
    // Hands a cookie to the system cookie store for url.
    virtual void SetCookie(const std::string& url, const std::string& name, const std::string& data) = 0;
    // Opens url with the system's default handler, in a normal window.
    virtual void OpenUrl(const std::string& url) = 0;
};

// Local wall-clock time, broken down.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalTime Now() const = 0;  // the current local time (not UTC)
};

// The system clock in local time.
class CSystemClock final : public IClock {
public:
    LocalTime Now() const override;
};

// Opens the service's web pages in the browser with the session
// cookie handed over first.
class CWebPageOpener {
public:
    enum Action {
        ActionFriendsPage = 0,
        ActionAddFriend = 1,
        ActionMailbox = 2,
        ActionWriteMail = 3,
        ActionProfile = 4,
        ActionAliasForm = 5,
    };

    // service and clock are not owned; null service: the one installed with
    // SetDefaultService at the time of the call; null clock: the system clock.
    explicit CWebPageOpener(IWebBrowserService* service = nullptr, const IClock* clock = nullptr);
    virtual ~CWebPageOpener();

    // The process-wide browser service (installed once by the application).
    static void SetDefaultService(IWebBrowserService* service);
    static IWebBrowserService* GetDefaultService();

    // Hands the session cookie over and opens the page of action (0..5);
    // target is the text the action needs (ignored by 0, 2 and 5). Nothing
    // happens when the cookie has no '=' or the action is out of range, or
    // when no service is available.
    void OpenWebPage(const SessionParams& session, int action, const std::string& target);

    // "Wed, 3 Dec 2003 14:9:18": local time + 429.4967296 s, numbers
    // without leading zeros (the caller appends " GMT;").
    std::string FormatCookieExpiry() const;
    static std::string FormatCookieExpiry(const LocalTime& now);

private:
    IWebBrowserService* service_;
    const IClock* clock_;
};
