/*
 * Builds the URL of a service page from the session's HTML server and an action, hands the session
 * cookie with a computed expiry to the browser service, then opens the URL. The service comes from
 * the instance or, when that is null, from the process-wide default. The time comes from the
 * instance's clock or else the system clock, and is turned into a day count and back to format the
 * expiry.
 */
#include "net/WebPageOpener.h"

#include <chrono>
#include <ctime>

namespace {
IWebBrowserService* g_service = nullptr;

const char kFriendsPath[] = "/Bin/VuroClub/VuroPotes/buddies.jsp";

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Moving January and February to the end of the previous year puts the leap day last, so month
    // lengths follow a fixed pattern from March.
    y -= m <= 2;
    // Eras are 400-year cycles of 146097 days; subtracting 399 makes the division round toward
    // minus infinity for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: day 0 gives 1970-01-01.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}
}  // namespace

LocalTime CSystemClock::Now() const
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills tm in the local zone; tm_year counts from 1900 and tm_mon from 0, hence
    // the offsets below.
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return lt;
}

CWebPageOpener::CWebPageOpener(IWebBrowserService* service, const IClock* clock) : service_(service), clock_(clock) {}

CWebPageOpener::~CWebPageOpener() = default;

void CWebPageOpener::SetDefaultService(IWebBrowserService* service) { g_service = service; }

IWebBrowserService* CWebPageOpener::GetDefaultService() { return g_service; }

std::string CWebPageOpener::FormatCookieExpiry() const
{
    if (clock_ != nullptr)
        return FormatCookieExpiry(clock_->Now());
    return FormatCookieExpiry(CSystemClock().Now());
}

std::string CWebPageOpener::FormatCookieExpiry(const LocalTime& now)
{
    // The local time read as a count of 100 ns units, plus 2^32 of them.
    constexpr long long kUnitsPerSecond = 10'000'000;
    const long long days = DaysFromCivil(now.year, static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
    // At 1970-01-01 00:00:00.000 local, units is 0, then 4294967296 after the shift, which is 429
    // whole seconds: "Thu, 1 Jan 1970 0:7:9".
    long long units = (days * 86400 + now.hour * 3600LL + now.minute * 60LL + now.second) * kUnitsPerSecond +
                      now.millisecond * 10'000LL;
    units += 1LL << 32;
    long long seconds = units / kUnitsPerSecond;  // the fraction is dropped
    long long day = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder that is
    // moved into the previous day.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --day;
    }
    long long year = 0;
    unsigned month = 0, dayOfMonth = 0;
    CivilFromDays(day, year, month, dayOfMonth);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Adding 7 keeps a negative day % 7 non-negative; day 0 maps to index 4.
    const long long weekday = ((day % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    return std::string(kDays[weekday]) + ", " + std::to_string(dayOfMonth) + " " + kMonths[month - 1] + " " +
           std::to_string(year) + " " + std::to_string(secondOfDay / 3600) + ":" +
           std::to_string(secondOfDay / 60 % 60) + ":" + std::to_string(secondOfDay % 60);
}

void CWebPageOpener::OpenWebPage(const SessionParams& session, int action, const std::string& target)
{
    // The default service is read at each call, so one installed after construction still applies.
    IWebBrowserService* service = service_ != nullptr ? service_ : g_service;
    const std::size_t equals = session.cookie.find('=');
    // A cookie "SID=abc" splits into the name "SID" and the data "abc; expires=... GMT;"; without
    // '=' or a service nothing is set or opened.
    if (equals == std::string::npos || service == nullptr)
        return;
    const std::string name = session.cookie.substr(0, equals);
    const std::string data = session.cookie.substr(equals + 1) + "; expires=" + FormatCookieExpiry() + " GMT;";
    const std::string base = "http://" + session.htmlServer;
    std::string url;
    switch (action) {
    case ActionFriendsPage:
        url = base + kFriendsPath;
        break;
    case ActionAddFriend:
        url = base + kFriendsPath + "/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=" + target;
        service->SetCookie(base + kFriendsPath, name, data);
        break;
    case ActionMailbox:
        url = base + "/cgi-bin/contenu?FOLDER=1";
        break;
    case ActionWriteMail:
        url = base + "/cgi-bin/Compose?REPLYTO=" + target;
        break;
    case ActionProfile:
        url = base + "/scripts/profil?LOGIN=" + target;
        break;
    case ActionAliasForm:
        url = base + "/Bin/Outils/Alias/FormulaireAjoutAlias.jsp";
        break;
    // An unknown action code returns before any cookie is set.
    default:
        return;
    }
    // The cookie is set for the final URL before that URL is opened.
    service->SetCookie(url, name, data);
    service->OpenUrl(url);
}
