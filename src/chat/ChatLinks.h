#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Web addresses in chat text: "http://", "https://" and "www." addresses,
// found by looking only where "://" or "www." occurs, so that a line without
// either costs two quick searches. No other scheme is ever a link.
class CChatLinks {
public:
    struct Link {
        int start = 0;
        int length = 0;
        bool operator==(const Link&) const = default;
    };

    // The addresses in a line of text, in order. Punctuation that ends a
    // sentence (".", ",", ")", "!", "?", ";", ":", quotes) is not part of one.
    static std::vector<Link> Find(QStringView text);
    // What the browser is asked to open for an address: "www." ones as http.
    static QString Url(QStringView address);
};
