/*
 * Builds the whole about dialog in its constructor and then only reacts to clicks. The maker's
 * address is read once, at creation, and the same string is both shown and opened. A label has no
 * click signal, so the dialog watches it through an event filter.
 */
#include "mainwindow/ui/about_box.h"

#include "core/core_globals.h"
#include "core/version_check.h"
#include "mainwindow/maker_addresses.h"
#include "mainwindow/ui/text_panel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zora {

// Starts null, and the constructor does not set it.
TInfoForm* InfoForm = nullptr;

namespace {

// The empty strings are blank lines that separate the groups in the scrolling text.
StringList Credits() {
    StringList lines;
    for (const char* line :
         {"Zora-Mail", "a mail client for Linux", "", "Built with", "Qt - https://www.qt.io/",
          "OpenSSL - https://www.openssl.org/", "libcurl - https://curl.se/",
          "libxml2 - https://gitlab.gnome.org/GNOME/libxml2", "libzip - https://libzip.org/", "",
          "Translators", "the Zora-Mail translators", "", "Testers", "everyone who sent a report", ""})
        lines.Add(line);
    return lines;
}

} // namespace

TInfoForm::TInfoForm(QWidget* parent)
    : QDialog(parent), makerPage_(QString::fromStdString(ReadMakerAddresses(ProgramFolder).HomePage)) {
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Info"));
    resize(309, 466);
    setStyleSheet(QStringLiteral("TInfoForm { background: grey; }"));
    // The version is passed with its length, so it needs no NUL at its end.
    Label5 = new QLabel(
        QStringLiteral("Zora-Mail ") +
            QString::fromLatin1(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size())),
        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setStyleSheet(QStringLiteral("color: white; font-size: 32px;"));
    TextPanel1 = new TTextPanel(this);
    TextPanel1->setObjectName(QStringLiteral("TextPanel1"));
    TextPanel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    TextPanel1->setLayoutDirection(Qt::RightToLeft);
    // Makes Qt fill the panel with the Window colour of its palette, set to white below; without
    // it the dialog's background would show through.
    TextPanel1->setAutoFillBackground(true);
    QPalette colours = TextPanel1->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    TextPanel1->setPalette(colours);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    TextPanel1->SetTextFont(font);
    TextPanel1->TextAlignment = Qt::AlignHCenter;
    TextPanel1->SetInterval(40);
    TextPanel1->SetItems(Credits());
    Label2 = new QLabel(makerPage_, this);
    // The address is read from the program folder; as plain text it is shown exactly as written,
    // even if it looks like markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: white;"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setCursor(Qt::PointingHandCursor);
    // Routes the label's events through eventFilter before the label sees them; without this a
    // click would do nothing.
    Label2->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label5);
    // The stretch of 1 gives the credits all the extra height when the dialog grows.
    layout->addWidget(TextPanel1, 1);
    layout->addWidget(Label2);
    layout->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TInfoForm::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release, not the press, and does not consume the event, so the label still gets
    // it.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease)
        QDesktopServices::openUrl(QUrl(makerPage_));
    return QDialog::eventFilter(watched, event);
}

} // namespace zora
