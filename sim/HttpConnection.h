#pragma once
// One web connection: reads one request, writes one answer, closes.
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;
class WebSite;

class HttpConnection : public QObject {
  Q_OBJECT
 public:
  HttpConnection(QTcpSocket* socket, WebSite& site, const bool& muted, QObject* parent = nullptr);

 private:
  void onReadyRead();
  void answer(const QByteArray& bytes);
  void finish();

  QTcpSocket* socket_;
  WebSite& site_;
  const bool& muted_;
  QTimer* timeout_;
  QByteArray buffer_;
  QString tag_;
  bool answered_ = false;
  bool finished_ = false;
};
