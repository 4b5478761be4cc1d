// razovevo-sim's web side: each request of the input goes through the request
// parser as the web server receives it (the bytes so far, at a few chunk
// boundaries) and, once complete, through the pages' answer.
//  - Once the parser says complete, more bytes never change the request.
//  - A complete request has a path that starts with '/', lower-case header
//    names and a body within the limit; an answer states its body's length.
//
// Input: requests separated by NUL bytes; "$C" in a request stands for the
// session cookie ("RZSID=...") of the last login answered, so that the four
// login steps can follow each other.

#include <QByteArray>
#include <QList>

#include "AccountStore.h"
#include "FuzzCheck.h"
#include "ChatWorld.h"
#include "HttpRequest.h"
#include "WebSite.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool SameRequest(const HttpRequest& a, const HttpRequest& b) {
  return a.method == b.method && a.path == b.path && a.query == b.query && a.version == b.version &&
         a.headers == b.headers && a.body == b.body;
}

void CheckAnswer(const QByteArray& bytes) {
  FUZZ_CHECK(bytes.startsWith("HTTP/1.1 ") || bytes.startsWith("HTTP/1.0 "), "an answer without a status line");
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  FUZZ_CHECK(end > 0, "an answer without the end of its headers");
  const qsizetype body = bytes.size() - end - 4;
  FUZZ_CHECK(bytes.left(end).contains("\r\nContent-Length: " + QByteArray::number(body) + "\r\n"),
             "an answer whose length is not its body's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  AccountStore accounts;
  ChatWorld world(accounts);
  WebSite site(accounts, world);
  QByteArray cookie;

  const QList<QByteArray> requests = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
  int answered = 0;
  for (QByteArray bytes : requests) {
    if (answered >= 16) break;
    bytes.replace("$C", cookie.isEmpty() ? QByteArray("RZSID=none") : cookie);

    // The server parses what it has after each chunk; stop at the first verdict.
    HttpRequest request;
    HttpRequest::Parse verdict = HttpRequest::Parse::Incomplete;
    qsizetype verdictAt = bytes.size();
    for (const qsizetype cut : {bytes.size() / 3, bytes.size() / 2, bytes.size()}) {
      verdict = HttpRequest::parse(bytes.left(cut), request);
      if (verdict != HttpRequest::Parse::Incomplete) {
        verdictAt = cut;
        break;
      }
    }
    if (verdict != HttpRequest::Parse::Complete) continue;
    if (verdictAt < bytes.size()) {
      HttpRequest whole;
      FUZZ_CHECK(HttpRequest::parse(bytes, whole) == HttpRequest::Parse::Complete, "more bytes spoilt a request");
      FUZZ_CHECK(SameRequest(request, whole), "more bytes changed a request");
    }
    FUZZ_CHECK(request.path.startsWith('/'), "a path that does not start with '/'");
    FUZZ_CHECK(request.body.size() <= HttpRequest::kMaxBodyBytes, "a body over the limit");
    for (const auto& h : request.headers) FUZZ_CHECK(h.first == h.first.toLower(), "a header name not lower-cased");

    const HttpResponse response = site.answer(request);
    const QByteArray out = response.serialize(request.version);
    CheckAnswer(out);
    ++answered;
    for (const auto& h : response.headers)
      if (h.first == "Set-Cookie") cookie = h.second.left(h.second.indexOf(';'));
  }
  return 0;
}
