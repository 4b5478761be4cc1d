#pragma once
// One web connection: reads one request, writes one answer, closes.
#include <QByteArray>
#include <QObject>
#include <QString>

#include "ConnectionGate.h"

class QTcpSocket;
class QTimer;
class WebSite;

class HttpConnection : public QObject, public GatedConnection {
  Q_OBJECT
 public:
  HttpConnection(QTcpSocket* socket, WebSite& site, const bool& muted, QObject* parent = nullptr);

  bool expendable() const override { return !finished_ && (!requestDone_ || answered_); }
  void drop() override;

 private:
  void onReadyRead();
  void requestDone();
  void answer(const QByteArray& bytes);
  void finish();

  QTcpSocket* socket_;
  WebSite& site_;
  const bool& muted_;
  QTimer* timeout_;
  QByteArray buffer_;
  QString tag_;
  bool requestDone_ = false;  // a whole request (or a bad one) has come
  bool answered_ = false;     // and its answer is on its way out
  bool finished_ = false;
};
