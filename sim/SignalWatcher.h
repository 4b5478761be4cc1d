#pragma once
// Turns SIGINT and SIGTERM into a Qt signal (self-pipe + socket notifier), so
// that the service stops from its event loop.
#include <QObject>

class QSocketNotifier;

class SignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SignalWatcher(QObject* parent = nullptr);
  ~SignalWatcher() override;

 signals:
  void stopRequested(int signalNumber);

 private:
  void onReadable();
  QSocketNotifier* notifier_ = nullptr;
};
