// The main window's toolbar: the command buttons left to right, the
// separators between their groups, the quick search kept at the right end
// and the banner.

#include "addressbook/ui/contacts_window.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/named_widgets.h"
#include "filters/spam_commands.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/ui/main_window.h"
#include "transfer/account_list.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zora {

namespace {

// Fills Panel6 with the command buttons, the quick search and a banner that starts hidden, and
// ties them to TForm1's handlers. BuildToolBar makes the buttons without pictures;
// ShowToolbarImages adds these from ImageList2 and so has to run after it. The spam button works
// in one of two modes chosen by the listed folder. ShowSpamButtonMode stores the mode on the
// button as its image number, and TntToolButton2Click reads it back to decide what the click does.
constexpr int kSpamModeImage = 26, kHamModeImage = 25;
// Positions in LanguageTexts of the spam button's tooltip for the two modes.
constexpr std::size_t kSpamHint = 2, kHamHint = 3;

// A click into the quick search selects its whole text, so that typing replaces it.
class SelectAllOnClick : public QObject {
public:
    using QObject::QObject;
    // The line edit handles the release only after this filter, so the selection is queued to come
    // after that. With the edit as context the queued call is dropped if the edit is gone by then.
    // Returning false lets the event go on to the edit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

QFrame* Separator(QWidget* parent, const char* name) {
    auto* line = Named(new QFrame(parent), name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Needs Panel6, which BuildPanes makes just before the call. The order on screen comes from the
// addWidget loop further down, not from the order in which the buttons are made.
void TForm1::BuildToolBar() {
    // A toolbar: in a narrow window the buttons that do not fit go behind its
    // arrow instead of widening the window.
    ToolBar1 = Named(new QToolBar(Panel6), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    // Makes a button without a click handler, for those whose click is connected separately;
    // command below adds a TForm1 method that takes no arguments.
    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = Named(new QToolButton(ToolBar1), name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        return b;
    };
    const auto command = [this, &button](const char* name, const QString& caption, const QString& hint,
                                         void (TForm1::*click)()) {
        auto* b = button(name, caption, hint);
        // The connected lambda copies the window and the method pointer, so it can outlive this
        // function. The command lambda itself holds button by reference and cannot.
        connect(b, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    // The check button's click and pictures belong to CheckRunControls.
    ToolButton1 = button("ToolButton1", QStringLiteral("Check Mail"), QString());
    ToolButton8 = command("ToolButton8", QStringLiteral("Send"),
                          QStringLiteral("Send eMails from \"To Send\""), &TForm1::ToolButton8Click);
    // The template buttons pass the template of the menu entry, none here.
    ToolButton2 = button("ToolButton2", QStringLiteral("New Mail"), QStringLiteral("New Mail"));
    // The lambda drops the checked flag that clicked carries, so the flag cannot arrive as the
    // handler's argument.
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    ToolButton3 = button("ToolButton3", QStringLiteral("Reply"), QStringLiteral("Reply"));
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    ToolButton6 = command("ToolButton6", QStringLiteral("Reply all"), QStringLiteral("Reply All"),
                          &TForm1::ToolButton6Click);
    ToolButton4 = command("ToolButton4", QStringLiteral("Forward"), QStringLiteral("Forward"),
                          &TForm1::ToolButton4Click);
    ToolButton9 = command("ToolButton9", QStringLiteral("Send again"), QStringLiteral("Send again"),
                          &TForm1::ToolButton9Click);
    ToolButton5 =
        command("ToolButton5", QStringLiteral("Delete"), QStringLiteral("Delete"), &TForm1::ToolButton5Click);
    ToolButton10 =
        command("ToolButton10", QStringLiteral("Print"), QStringLiteral("Print"), &TForm1::Print1Click);
    ToolButton13 = button("ToolButton13", QStringLiteral("Contacts"), QStringLiteral("Contacts"));
    // Form5 is looked up at the click, so the toolbar can be built before that window exists;
    // until then a click does nothing. raise() brings forward a window that is already open but
    // covered.
    connect(ToolButton13, &QToolButton::clicked, this, [] {
        if (Form5 == nullptr) return;
        Form5->show();
        Form5->raise();
    });
    TntToolButton5 = command("TntToolButton5", QStringLiteral("Calendar"), QStringLiteral("Calendar"),
                             &TForm1::Calendar1Click);
    ToolButton14 =
        command("ToolButton14", QStringLiteral("News"), QStringLiteral("NewsFeeds"), &TForm1::News1Click);
    TntToolButton2 = command("TntToolButton2", QStringLiteral("Spam"), QStringLiteral("Spam"),
                             &TForm1::TntToolButton2Click);
    PopupMenu7 = Named(new QMenu(this), "PopupMenu7");
    PopupMenu8 = Named(new QMenu(this), "PopupMenu8");

    // Left to right as on screen, separators included. The toolbar wraps each widget in an action,
    // and it is that action, not the widget, that has to be used to show or hide an entry.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ToolButton1, ToolButton8, Separator(ToolBar1, "ToolButton11"), ToolButton2, ToolButton3,
             ToolButton6, ToolButton4, ToolButton9, ToolButton5, Separator(ToolBar1, "ToolButton12"),
             ToolButton10, ToolButton13, TntToolButton5, ToolButton14, Separator(ToolBar1, "TntToolButton1"),
             TntToolButton2})
        ToolBar1->addWidget(w);

    Panel11 = Pane("Panel11", Panel6);
    TntEdit1 = Named(new QLineEdit(Panel11), "TntEdit1");
    TntEdit1->setClearButtonEnabled(true);
    // The filter is a child of the edit it watches, so it is freed together with it.
    TntEdit1->installEventFilter(new SelectAllOnClick(TntEdit1));
    auto* searchBox = new QHBoxLayout(Panel11);
    searchBox->setContentsMargins(0, 0, 0, 0);
    searchBox->addWidget(TntEdit1);
    // Reads folder and text when it runs, so it searches the folder listed at that moment. With an
    // empty text this is the call OpenStartFolder uses to list a folder.
    const auto search = [this] {
        FillMessageList(CurrentSettings()->CurrentFolder, LowerCaseText(TntEdit1->text().toStdString()),
                        false);
    };
    connect(TntEdit1, &QLineEdit::returnPressed, this, search);
    // A box emptied by its clear button or by hand ends the search at once.
    connect(TntEdit1, &QLineEdit::textEdited, this, [search](const QString& text) {
        // Other text waits for Return, so the list is not refilled at every key. textEdited is not
        // sent for setText, so text put in by code starts no search here.
        if (text.isEmpty()) search();
    });

    Panel7 = Pane("Panel7", Panel6);
    Image1 = Named(new QToolButton(Panel7), "Image1");
    Image1->setText(QStringLiteral("Zora-Mail"));
    Image1->setAutoRaise(true);
    Image1->setCursor(Qt::PointingHandCursor);
    (new QHBoxLayout(Panel7))->addWidget(Image1);
    connect(Image1, &QToolButton::clicked, this, &TForm1::Image1Click);
    Panel7->hide();

    // The stretch between them keeps the search at the right end however wide the window is.
    auto* strip = new QHBoxLayout(Panel6);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(ToolBar1);
    strip->addStretch(1);
    strip->addWidget(Panel11);
    strip->addWidget(Panel7);
}

// Can be run again whenever ImageList2 has changed. An image number missing from the list gives an
// empty icon, and the button then shows only its caption.
void TForm1::ShowToolbarImages() {
    // The check button's picture follows the check (CheckRunControls), the
    // spam button's the folder listed.
    const std::pair<QToolButton*, int> pictures[] = {
        {ToolButton8, 20},  {ToolButton2, 10},  {ToolButton3, 4},    {ToolButton6, 19},
        {ToolButton4, 12},  {ToolButton9, 16},  {ToolButton5, 11},   {ToolButton10, 17},
        {ToolButton13, 21}, {ToolButton14, 23}, {TntToolButton5, 24}};
    for (const auto& [b, image] : pictures)
        b->setIcon(QIcon(ImageList2.value(image)));
    // The spam button is not in the table above because its picture depends on the folder, so it
    // is set separately.
    ShowSpamButtonMode(CurrentSettings()->CurrentFolder);
}

// For an account's spam folder ham is true: picture 25 and text 3, or "Ham" if that text is empty.
// For another folder, or an empty name, it is picture 26 and text 2, or "Spam".
void TForm1::ShowSpamButtonMode(const std::string& folder) {
    const bool ham = !folder.empty() && IsAccountSpamFolder(folder);
    // Set together with the icon, so a click does what the picture shows. Changing one without the
    // other would break that.
    TntToolButton2->setProperty("image", ham ? kHamModeImage : kSpamModeImage);
    TntToolButton2->setIcon(QIcon(ImageList2.value(ham ? kHamModeImage : kSpamModeImage)));
    const std::string hint = LanguageTexts[ham ? kHamHint : kSpamHint];
    TntToolButton2->setToolTip(QString::fromStdString(hint.empty() ? (ham ? "Ham" : "Spam") : hint));
}

// Passes true in ham mode. A button whose mode was never set has no "image" property, which reads
// as 0 and so counts as spam mode.
void TForm1::TntToolButton2Click() {
    SpamButtonClick(TntToolButton2->property("image").toInt() == kHamModeImage);
}

} // namespace zora
