#include "core/scrambler_keys.h"
#include "mainwindow/ui/form1.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zora-Mail"));
    try {
        // Before any data file is read or written: the keys in force cannot change later.
        zora::LoadScramblerKeys(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(e.what()));
        return 1;
    }
    zora::TForm1 form1;
    form1.show();
    return QApplication::exec();
}
