#include "app/VuroClient3App.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    CVuroClient3App app(QCoreApplication::arguments().mid(1));
    if (!app.InitInstance())
        return 1;
    return qtApp.exec();
}
