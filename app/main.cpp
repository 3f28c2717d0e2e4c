#include "mainwindow/ui/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zora-Mail"));
    zora::TForm1 form1;
    form1.show();
    return QApplication::exec();
}
