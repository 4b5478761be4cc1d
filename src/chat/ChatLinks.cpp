#include "chat/ChatLinks.h"

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Characters that never belong to an address as it is written in a chat line.
bool EndsAddress(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || c.isSpace() || u == u'<' || u == u'>' || u == u'"' || u == u'\'' || u == u'`' ||
           u == u'{' || u == u'}' || u == u'|' || u == u'\\' || u == u'^';
}

// Dropped from the end of an address one at a time by AddressEnd; a closing bracket may be kept.
bool IsTrailingPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'.' || u == u',' || u == u'!' || u == u'?' || u == u';' || u == u':' || u == u'\'' ||
           u == u'"' || u == u')' || u == u']' || u == u'}' || u == 0xAB || u == 0xBB;
}

// The end of an address whose host starts at from; from when there is no host.
qsizetype AddressEnd(QStringView text, qsizetype start, qsizetype from)
{
    const qsizetype n = text.size();
    // Only a letter or digit can start a host; returning from tells the caller the address is
    // empty.
    if (from >= n || !text[from].isLetterOrNumber())
        return from;
    qsizetype end = from;
    while (end < n && !EndsAddress(text[end]))
        ++end;
    while (end > from && IsTrailingPunctuation(text[end - 1])) {
        // A closing bracket stays when the address opened one ("wiki/Foo_(bar)").
        if (text[end - 1] == u')') {
            const QStringView address = text.mid(start, end - start);
            if (address.count(u'(') >= address.count(u')'))
                break;
        }
        --end;
    }
    return end;
}

bool SchemeIsWeb(QStringView scheme)
{
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<CChatLinks::Link> CChatLinks::Find(QStringView text)
{
    std::vector<Link> links;
    const qsizetype n = text.size();
    qsizetype from = 0;
    // Both next candidates are kept, and only one that falls behind from is searched again.
    qsizetype scheme = text.indexOf(u"://", from);
    qsizetype www = text.indexOf(u"www.", from, Qt::CaseInsensitive);
    while (scheme >= 0 || www >= 0) {
        qsizetype start = -1;
        qsizetype end = -1;
        if (scheme >= 0 && (www < 0 || scheme < www)) {
            qsizetype s = scheme;
            while (s > 0 && text[s - 1].unicode() < 0x80 && text[s - 1].isLetter())
                --s;
            if ((s == 0 || !IsWordChar(text[s - 1])) && SchemeIsWeb(text.mid(s, scheme - s))) {
                start = s;
                end = AddressEnd(text, s, scheme + 3);
                if (end == scheme + 3)
                    start = -1;
            }
            // A rejected candidate moves the search just past its "://", so it is never looked at
            // again.
            from = start >= 0 ? end : scheme + 3;
        } else {
            const QChar before = www > 0 ? text[www - 1] : QChar(u' ');
            if (!IsWordChar(before) && before != u'.' && before != u'/' && before != u'-' && before != u'@') {
                start = www;
                end = AddressEnd(text, www, www + 4);
                if (end == www + 4)
                    start = -1;
            }
            from = start >= 0 ? end : www + 4;
        }
        if (start >= 0)
            links.push_back({int(start), int(end - start)});
        if (from >= n)
            break;
        // A candidate still ahead of from stays valid; only one now behind it is searched for
        // again.
        if (scheme >= 0 && scheme < from)
            scheme = text.indexOf(u"://", from);
        if (www >= 0 && www < from)
            www = text.indexOf(u"www.", from, Qt::CaseInsensitive);
    }
    return links;
}

QString CChatLinks::Url(QStringView address)
{
    if (address.startsWith(u"www.", Qt::CaseInsensitive))
        return QStringLiteral("http://") + address.toString();
    return address.toString();
}
