#pragma once
// One HTTP request as the web server reads it, and the answer it writes.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class HttpRequest {
 public:
  enum class Parse { Incomplete, Complete, Bad, TooLarge };

  // Parses a whole request out of the bytes received so far.
  static Parse parse(const QByteArray& bytes, HttpRequest& out);

  QByteArray method;
  QByteArray path;     // without the query; an absolute URL's scheme and host are dropped
  QByteArray query;    // after '?', raw
  QByteArray version;  // "HTTP/1.0" or "HTTP/1.1"
  QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased
  QByteArray body;

  QByteArray header(const QByteArray& lowerName) const;
  QString formValue(const QByteArray& name) const;   // from the body
  QString queryValue(const QByteArray& name) const;  // from the query string
  static QString fieldOf(const QByteArray& encoded, const QByteArray& name);

  static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
  static constexpr qsizetype kMaxBodyBytes = 64 * 1024;
};

struct HttpResponse {
  int status = 200;
  QByteArray reason = "OK";
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray serialize(const QByteArray& version) const;
};
