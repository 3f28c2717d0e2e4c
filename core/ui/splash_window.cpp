/*
 * Shows start-up progress while the start-up code is still busy. A picture has to be loaded before
 * ShowAndPaint, which takes the window size from it; after that ShowStartupStep reaches the window
 * through the global Form3 and repaints the label directly.
 */
#include "core/ui/splash_window.h"

#include "core/core_globals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>

namespace zora {

TForm3* Form3 = nullptr;

Q_LOGGING_CATEGORY(lcStartup, "zora.startup")

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form3"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->move(8, 192);
    Label1->resize(360, 18);
    resize(377, 215);
}

void TForm3::LoadPicture(const std::string& file) {
    QPixmap picture;
    // A failed load leaves the pixmap of Image1 null, which ShowAndPaint tests.
    if (picture.load(QString::fromStdString(file))) Image1->setPixmap(picture);
}

void TForm3::ShowAndPaint() {
    const QPixmap picture = Image1->pixmap();
    // A window of no size: nothing to show.
    if (picture.isNull()) return;
    const QSize size = picture.size();
    setFixedSize(size);
    Image1->setGeometry(0, 0, size.width(), size.height());
    // Leaves 8 pixels on each side: a picture 377 wide gives a label of 361.
    Label1->resize(std::max(0, size.width() - 16), Label1->height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    repaint();
}

void ShowStartupStep(const std::string& text) {
    if (Form3 == nullptr || !SplashStepsShown) return;
    Form3->Label1->setText(QString::fromStdString(text));
    // repaint draws immediately, where update would wait for the event loop.
    Form3->Label1->repaint();
    qCInfo(lcStartup).noquote() << QString::fromStdString(text);
}

} // namespace zora
