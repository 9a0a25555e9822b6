#include "app/application.h"

#include <QApplication>
#include <QMessageBox>

int lodrekMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("Lodrek"), QStringLiteral("Lodrek"));
    return 0;
}
