/*
 * Serves one web socket from admission to close. It buffers reads until HttpRequest::parse reaches
 * a verdict, answers once, and closes. A 10 s timer covers the arrival of the request and a 30 s
 * timer covers answering and flushing; when either runs out, the socket is aborted. finish() is
 * the single exit: guarded by finished_, it leaves the gate and schedules deletion.
 */
#include "HttpConnection.h"

#include <QTcpSocket>
#include <QTimer>

#include "HttpRequest.h"
#include "SimLog.h"
#include "WebSite.h"

namespace {
constexpr int kRequestTimeoutMs = 10000;  // the client sends its whole request at once
constexpr int kAnswerTimeoutMs = 30000;   // then: answered and flushed, or held unanswered while muted
int gCounter = 0;

QByteArray simpleAnswer(int status, const QByteArray& reason, const QByteArray& text) {
  HttpResponse r;
  r.status = status;
  r.reason = reason;
  r.body = "<html><body><p>" + text + "</p></body></html>\n";
  return r.serialize("HTTP/1.1");
}
}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, WebSite& site, const bool& muted, QObject* parent)
    : QObject(parent), socket_(socket), site_(site), muted_(muted), timeout_(new QTimer(this)) {
  socket_->setParent(this);
  // Caps Qt's read buffer at the header limit, so a large upload is taken in bounded chunks.
  socket_->setReadBufferSize(HttpRequest::kMaxHeaderBytes);  // read in chunks: the rest waits in the system
  peer = socket_->peerAddress();
  tag_ = QStringLiteral("w%1").arg(++gCounter);
  timeout_->setSingleShot(true);
  timeout_->start(kRequestTimeoutMs);
  connect(timeout_, &QTimer::timeout, this, &HttpConnection::drop);
  connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::finish);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
    if (socket_->state() != QAbstractSocket::ConnectedState) finish();
  });
  // Bytes that arrived before readyRead was connected raise no signal, so a queued read picks them
  // up.
  if (socket_->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

void HttpConnection::drop() {
  if (finished_) return;
  socket_->abort();
  finish();
}

void HttpConnection::onReadyRead() {
  if (finished_) return;
  const QByteArray chunk = socket_->readAll();
  // The socket is still drained after the request, but what it reads is discarded.
  if (requestDone_) return;  // anything after the request is ignored
  buffer_ += chunk;
  HttpRequest request;
  const HttpRequest::Parse parsed = HttpRequest::parse(buffer_, request);
  if (parsed == HttpRequest::Parse::Incomplete) return;
  requestDone_ = true;
  timeout_->start(kAnswerTimeoutMs);
  // While muted, the request counts as done but gets no answer; the 30 s timer then drops the
  // connection.
  if (muted_) {  // the service has been told to stop answering
    buffer_.clear();
    return;
  }
  switch (parsed) {
    case HttpRequest::Parse::Incomplete:
      return;
    case HttpRequest::Parse::Bad:
      // A rejected request logs only its first 200 bytes.
      SimLog::line("web", tag_, '<', buffer_.left(200));
      answer(simpleAnswer(400, "Bad Request", "Requ\xc3\xaate invalide."));
      return;
    case HttpRequest::Parse::TooLarge:
      SimLog::line("web", tag_, '<', buffer_.left(200));
      answer(simpleAnswer(413, "Payload Too Large", "Requ\xc3\xaate trop longue."));
      return;
    case HttpRequest::Parse::Complete:
      break;
  }
  SimLog::line("web", tag_, '<', buffer_);
  answer(site_.answer(request).serialize(request.version));
}

void HttpConnection::answer(const QByteArray& bytes) {
  answered_ = true;
  buffer_.clear();
  SimLog::line("web", tag_, '>', bytes);
  // Written only while connected; disconnectFromHost() sends the pending bytes before closing.
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    socket_->write(bytes);
    socket_->disconnectFromHost();  // the service closes after its answer
  }
  // If the socket is already unconnected, finish now; finished_ makes a later disconnected signal
  // harmless.
  if (socket_->state() == QAbstractSocket::UnconnectedState) finish();
}

void HttpConnection::finish() {
  if (finished_) return;
  finished_ = true;
  timeout_->stop();
  // Leaving the gate here stops the connection counting against the caps while its deletion is
  // pending.
  leaveGate();
  deleteLater();
}
