// razovevo-sim: the simulated Razovevo service (see SimOptions.cpp for --help).
#include <QCoreApplication>

#include "SignalWatcher.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimService.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("razovevo-sim");
  QCoreApplication::setApplicationVersion("1.0");

  SimOptions options;
  int exitCode = 0;
  // When parse returns false, the program ends with the code that parse put in exitCode.
  if (!options.parse(QCoreApplication::arguments(), exitCode)) return exitCode;
  SimLog::setVerbose(options.verbose);

  SignalWatcher watcher;
  QObject::connect(&watcher, &SignalWatcher::stopRequested, &app, [](int number) {
    SimLog::note(QStringLiteral("signal %1, stopping").arg(number));
    QCoreApplication::quit();
  });

  int result = 0;
  {
    SimService service(options);
    QObject::connect(&service, &SimService::stopRequested, &app, [] {
      SimLog::note(QStringLiteral("stop requested on the control port"));
      QCoreApplication::quit();
    });
    // A failed start returns 1 without ever running the event loop.
    if (!service.start()) return 1;
    result = QCoreApplication::exec();
  }
  SimLog::note(QStringLiteral("stopped"));
  return result;
}
