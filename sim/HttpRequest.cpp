/*
 * Parses raw request bytes into an HttpRequest, looks up headers and form fields, and turns an
 * HttpResponse into bytes. parse is meant to be called again on the growing buffer until it stops
 * answering Incomplete. It resets out before filling it, so a header list or body from an earlier
 * call never leaks in. Form and query values both go through fieldOf and are decoded by
 * Cp1252::decodeFormValue.
 */
#include "HttpRequest.h"

#include "Cp1252.h"

HttpRequest::Parse HttpRequest::parse(const QByteArray& bytes, HttpRequest& out) {
  qsizetype end = bytes.indexOf("\r\n\r\n");
  qsizetype bodyStart = end + 4;
  const qsizetype bare = bytes.indexOf("\n\n");
  // A bare LF LF ending is used when it comes before any CRLF CRLF: for the request line GET /
  // HTTP/1.0 followed by two LFs, end is 14 and the body starts at 16.
  if (bare >= 0 && (end < 0 || bare < end)) {
    end = bare;
    bodyStart = bare + 2;
  }
  // With no blank line yet, more than kMaxHeaderBytes of input is refused instead of waited on.
  if (end < 0) return bytes.size() > kMaxHeaderBytes ? Parse::TooLarge : Parse::Incomplete;
  if (end > kMaxHeaderBytes) return Parse::TooLarge;

  QList<QByteArray> lines = bytes.left(end).split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  const QList<QByteArray> requestLine = lines.value(0).simplified().split(' ');
  if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/")) return Parse::Bad;
  out = HttpRequest{};
  out.method = requestLine[0];
  out.version = requestLine[2];
  QByteArray target = requestLine[1];
  if (target.startsWith("http://") || target.startsWith("https://")) {
    // Keeps the target from the first slash after the host: a host h followed by /a?b leaves /a?b,
    // and a host with no path leaves /.
    const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
    target = slash < 0 ? QByteArray("/") : target.mid(slash);
  }
  if (!target.startsWith('/')) return Parse::Bad;
  const qsizetype q = target.indexOf('?');
  out.path = q < 0 ? target : target.left(q);
  out.query = q < 0 ? QByteArray() : target.mid(q + 1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Lines without a colon, or starting with one, are skipped; a repeated name keeps every copy,
    // and header() returns the first.
    if (colon <= 0) continue;
    out.headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
  }
  const QByteArray lengthText = out.header("content-length");
  qsizetype length = 0;
  if (!lengthText.isEmpty()) {
    bool ok = false;
    length = lengthText.toLongLong(&ok);
    if (!ok || length < 0) return Parse::Bad;
    if (length > kMaxBodyBytes) return Parse::TooLarge;
  }
  // Bytes past Content-Length are ignored, and with no Content-Length the body is empty.
  if (bytes.size() - bodyStart < length) return Parse::Incomplete;
  out.body = bytes.mid(bodyStart, length);
  return Parse::Complete;
}

QByteArray HttpRequest::header(const QByteArray& lowerName) const {
  for (const auto& h : headers)
    if (h.first == lowerName) return h.second;
  return {};
}

QString HttpRequest::fieldOf(const QByteArray& encoded, const QByteArray& name) {
  for (const QByteArray& pair : encoded.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    const QByteArray key = eq < 0 ? pair : pair.left(eq);
    if (key == name) return Cp1252::decodeFormValue(eq < 0 ? QByteArray() : pair.mid(eq + 1));
  }
  return {};
}

QString HttpRequest::formValue(const QByteArray& name) const { return fieldOf(body, name); }
QString HttpRequest::queryValue(const QByteArray& name) const { return fieldOf(query, name); }

QByteArray HttpResponse::serialize(const QByteArray& version) const {
  // Only HTTP/1.0 is echoed back; any other version is answered as HTTP/1.1.
  QByteArray out = (version == "HTTP/1.0" ? QByteArray("HTTP/1.0 ") : QByteArray("HTTP/1.1 ")) +
                   QByteArray::number(status) + ' ' + reason + "\r\n";
  out += "Server: razovevo-sim\r\n";
  for (const auto& h : headers) out += h.first + ": " + h.second + "\r\n";
  if (!body.isEmpty()) out += "Content-Type: text/html; charset=UTF-8\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}
