/*
 * Builds the window in which a mail is written and keeps its controls in step with each other. The
 * constructor makes the menus, toolbars, header and page in that order, since later parts use
 * widgets of earlier ones. The controls are the state: sending, storing and the caption read the
 * fields, the checked actions and the attachment list directly. Steps that must wait, such as
 * closing after a send or asking the loaded page for its formats, run from timers. Closing is
 * decided in closeEvent, which refuses during a send and may ask the user first.
 */
#include "compose/ui/compose_window.h"

#include "addressbook/ui/contact_picker.h"
#include "compose/editor_formats.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/format_icons.h"
#include "compose/ui/open_windows.h"
#include "core/language_texts.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "platform/ui/explorer_drop.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

TZEditor* ZEditor = nullptr;
// May be null, in which case a picked priority changes the button's text but not its icon.
const QList<QPixmap>* EditorPriorityImages = nullptr;

namespace {

constexpr std::size_t kCloseQuestionEntry = 256;
// The gap the header's fields keep to the window's right edge.
constexpr int kRightGap = 10;

// Completes the address after the last ";" of the recipient box, so that
// every address of a list can be picked from the collected ones.
class AddressCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    // Cuts what was typed down to the part that is matched: for "ann; bo" that is "bo", with the
    // blanks around it removed.
    QStringList splitPath(const QString& path) const override {
        return {path.section(QLatin1Char(';'), -1).trimmed()};
    }
    // Builds the full text that replaces the field when an entry is picked, so the earlier
    // addresses must be put back in front. With a "text" property of "ann; bo" and "bob" picked,
    // the head is "ann;" plus a blank and the result is "ann; bob". Without a ";" or without a
    // widget the result is the picked entry alone.
    QString pathFromIndex(const QModelIndex& index) const override {
        const QString text = widget() != nullptr ? widget()->property("text").toString() : QString();
        const qsizetype cut = text.lastIndexOf(QLatin1Char(';'));
        const QString head = cut < 0 ? QString() : text.left(cut + 1) + QLatin1Char(' ');
        return head + QCompleter::pathFromIndex(index);
    }
};

// Shows the icon alone when the theme has one and the text alone when it has not. Callers that
// pass an empty icon name therefore get a text button. The style is set here, so a caller that
// wants icon and text together has to change it after this returns.
QToolButton* ToolButton(QToolBar* bar, const char* name, const QString& text, const char* icon,
                        const QString& hint) {
    auto* button = Named(new QToolButton(bar), name);
    button->setText(text);
    button->setToolTip(hint);
    const QIcon themed = QIcon::fromTheme(QLatin1String(icon));
    if (!themed.isNull()) button->setIcon(themed);
    button->setToolButtonStyle(themed.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    bar->addWidget(button);
    return button;
}

// A formatting button: the theme's picture, or one drawn for it.
QToolButton* FormatButton(QToolBar* bar, const char* name, const char* themeIcon, FormatIcon drawn,
                          const QString& hint) {
    auto* button = Named(new QToolButton(bar), name);
    button->setToolTip(hint);
    button->setText(hint);
    const QIcon themed = QIcon::fromTheme(QLatin1String(themeIcon));
    // The drawn picture stands in when the theme has none, which is why this button can show its
    // icon alone in either case, unlike the one from ToolButton.
    button->setIcon(themed.isNull() ? DrawnFormatIcon(drawn) : themed);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addWidget(button);
    return button;
}

QAction* Checkable(QMenu* menu, const char* name, const QString& text, bool checked) {
    QAction* action = Named(menu->addAction(text), name);
    action->setCheckable(true);
    // The menu handlers listen to triggered, which setChecked does not send. Setting the starting
    // state therefore runs no handler and saves no setting.
    action->setChecked(checked);
    return action;
}

} // namespace

// The order of the four build steps matters. BuildSurface puts the page into the central widget
// made by BuildHeader and hands it the context menu made by BuildMenus. ApplyFormattingEnabled and
// LayoutHeader read the menu's switches and reach into toolbar, list and CC/BCC panel, so they
// come after everything is built.
TZEditor::TZEditor(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ZEditor"));
    setWindowTitle(QStringLiteral("New mail"));
    BuildMenus();
    BuildToolbars();
    BuildHeader();
    BuildSurface();

    // Timer1 closes the window half a second after a successful send or store. Timer3, with no
    // delay, gives the window back on the event loop's next turn after a failure. Timer4 sets the
    // page's charset, and Timer5 fills the block formats a second after the window is shown.
    Timer1 = Timer("Timer1", 500, this);
    Timer3 = Timer("Timer3", 0, this);
    Timer4 = Timer("Timer4", 4000, this);
    Timer5 = Timer("Timer5", 1000, this);
    connect(Timer1, &QTimer::timeout, this, &TZEditor::Timer1Timer);
    connect(Timer3, &QTimer::timeout, this, &TZEditor::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, [this] { SetDocumentCharsetUtf8(*this); });
    connect(Timer5, &QTimer::timeout, this, &TZEditor::Timer5Timer);

    // As long as this is true closeEvent asks nothing, so a window in its starting state closes
    // without a question.
    CloseConfirmed = true;
    FillFontNames();
    ApplyFormattingEnabled();
    LayoutHeader();
}

TZEditor::~TZEditor() = default;

// Makes the actions and joins them to their handlers. The toolbar's Send and "Save in to send" use
// the same handlers as the File menu, so a change to one of these handlers affects both ways in.
void TZEditor::BuildMenus() {
    File1 = Named(menuBar()->addMenu(QStringLiteral("&File")), "File1");
    Send1 = Named(File1->addAction(QStringLiteral("Send")), "Send1");
    SaveinToSend1 = Named(File1->addAction(QStringLiteral("Save in To Send")), "SaveinToSend1");
    Saveashtml1 = Named(File1->addAction(QStringLiteral("Save as html")), "Saveashtml1");
    Exit1 = Named(File1->addAction(QStringLiteral("E&xit")), "Exit1");
    connect(Send1, &QAction::triggered, this, &TZEditor::StartSend);
    connect(SaveinToSend1, &QAction::triggered, this, &TZEditor::SpeedButton4Click);
    connect(Saveashtml1, &QAction::triggered, this, &TZEditor::Saveashtml1Click);
    // Exit goes through close(), so it meets the same refusal and question in closeEvent as the
    // window's own close button.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    Groups1 = Named(menuBar()->addAction(QStringLiteral("Groups")), "Groups1");
    connect(Groups1, &QAction::triggered, this, &TZEditor::Groups1Click);

    Options1 = Named(menuBar()->addMenu(QStringLiteral("Options")), "Options1");
    // These checked states are the mail's options themselves. Nothing copies them elsewhere in the
    // window, and sending reads them at the moment it collects the mail.
    CCBCC1 = Checkable(Options1, "CCBCC1", QStringLiteral("CC/BCC"), false);
    HTML1 = Checkable(Options1, "HTML1", QStringLiteral("HTML"), true);
    Readingconfirmation1 =
        Checkable(Options1, "Readingconfirmation1", QStringLiteral("Reading confirmation"), false);
    Unicode1 = Checkable(Options1, "Unicode1", QStringLiteral("Unicode"), true);
    Zipattachments1 = Checkable(Options1, "Zipattachments1", QStringLiteral("Zip attachments"), false);
    Morestylingoptionsentershiftenter1 =
        Checkable(Options1, "Morestylingoptionsentershiftenter1",
                  QStringLiteral("More styling options (enter, shift-enter)"), false);
    connect(CCBCC1, &QAction::triggered, this, &TZEditor::CCBCC1Click);
    connect(HTML1, &QAction::triggered, this, &TZEditor::HTML1Click);
    connect(Unicode1, &QAction::triggered, this, &TZEditor::Unicode1Click);
    connect(Morestylingoptionsentershiftenter1, &QAction::triggered, this,
            &TZEditor::Morestylingoptionsentershiftenter1Click);

    // Made here but shown by the page, which receives it in BuildSurface.
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Cut1 = Named(PopupMenu1->addAction(QStringLiteral("Cut")), "Cut1");
    Copy1 = Named(PopupMenu1->addAction(QStringLiteral("Copy")), "Copy1");
    Paste1 = Named(PopupMenu1->addAction(QStringLiteral("Paste")), "Paste1");
    Addimage1 = Named(PopupMenu1->addAction(QStringLiteral("Add image")), "Addimage1");
    connect(Cut1, &QAction::triggered, this, [this] { ExecOleCommand(*this, 11); });
    connect(Copy1, &QAction::triggered, this, [this] { ExecOleCommand(*this, 12); });
    connect(Paste1, &QAction::triggered, this, [this] { ExecOleCommand(*this, 13); });
    connect(Addimage1, &QAction::triggered, this, &TZEditor::Addimage1Click);
}

// Fills two bars: one for the mail as a whole and one for formatting. The buttons are made before
// ApplyFormattingEnabled runs, which needs them all to exist.
void TZEditor::BuildToolbars() {
    ToolBar2 = Named(addToolBar(QStringLiteral("Mail")), "ToolBar2");
    ToolBar2->setMovable(false);
    SpeedButton5 =
        ToolButton(ToolBar2, "SpeedButton5", QStringLiteral("Send"), "mail-send", QStringLiteral("Send"));
    SpeedButton4 = ToolButton(ToolBar2, "SpeedButton4", QStringLiteral("Save in to send"), "mail-queue",
                              QStringLiteral("Save in to send"));
    SpeedButton3 = ToolButton(ToolBar2, "SpeedButton3", QStringLiteral("Save in Draft"), "document-save",
                              QStringLiteral("Save in Draft"));
    // Replaces the style ToolButton has chosen, so that these three keep their words even when the
    // theme has icons for them.
    for (QToolButton* b : {SpeedButton5, SpeedButton4, SpeedButton3})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(SpeedButton5, &QToolButton::clicked, this, &TZEditor::StartSend);
    connect(SpeedButton4, &QToolButton::clicked, this, &TZEditor::SpeedButton4Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TZEditor::SpeedButton3Click);
    ToolBar2->addSeparator();
    SpeedButton1 = ToolButton(ToolBar2, "SpeedButton1", QStringLiteral("Signature"), "",
                              QStringLiteral("Insert the account's signature"));
    ToolButton4 = ToolButton(ToolBar2, "ToolButton4", QStringLiteral("Template"), "",
                             QStringLiteral("Insert a template"));
    // Empty at this point; FillTemplateMenu puts the entries in and enables or disables the
    // button. With instant popup a click opens the menu directly.
    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    ToolButton4->setMenu(PopupMenu2);
    ToolButton4->setPopupMode(QToolButton::InstantPopup);
    TntToolButton1 =
        ToolButton(ToolBar2, "TntToolButton1", QStringLiteral("Priority"), "", QStringLiteral("Priority"));
    TntToolButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PopupMenu3 = Named(new QMenu(this), "PopupMenu3");
    // A QActionGroup is exclusive unless told otherwise, so checking one level unchecks the
    // others. PriorityFromMenu relies on that when it returns the first checked one.
    auto* levels = new QActionGroup(this);
    // The names and the texts below are matched by position, so both arrays must keep the same
    // order. Position 0 pairs N51 with "Highest", which PriorityFromMenu reports as 5, and
    // position 4 pairs N11 with "Lowest", reported as 1.
    const std::pair<QAction**, const char*> entries[] = {
        {&N51, "N51"}, {&N41, "N41"}, {&N31, "N31"}, {&N21, "N21"}, {&N11, "N11"}};
    const char* texts[] = {"Highest", "High", "Normal", "Low", "Lowest"};
    for (int i = 0; i < 5; ++i) {
        QAction* item = Named(PopupMenu3->addAction(QString::fromLatin1(texts[i])), entries[i].second);
        item->setCheckable(true);
        levels->addAction(item);
        *entries[i].first = item;
        connect(item, &QAction::triggered, this, [this, item] { PriorityItemClick(item); });
    }
    // Checked directly and not through PriorityItemClick, so the button goes on reading "Priority"
    // until the user picks a level.
    N31->setChecked(true);
    TntToolButton1->setMenu(PopupMenu3);
    TntToolButton1->setPopupMode(QToolButton::InstantPopup);
    connect(SpeedButton1, &QToolButton::clicked, this, &TZEditor::SpeedButton1Click);

    // Starts a second row, so the formatting bar lies below the mail bar and not beside it.
    addToolBarBreak();
    StandardToolBar = Named(addToolBar(QStringLiteral("Formatting")), "StandardToolBar");
    StandardToolBar->setMovable(false);
    StandardToolBar->setIconSize(QSize(16, 16)); // the whole bar fits the window's default width
    BlockFormatCombo = Named(new QComboBox(StandardToolBar), "BlockFormatCombo");
    BlockFormatCombo->setToolTip(QStringLiteral("Block format"));
    BlockFormatCombo->setEnabled(false);
    BlockFormatCombo->setMinimumContentsLength(8);
    StandardToolBar->addWidget(BlockFormatCombo);
    FontName = Named(new QComboBox(StandardToolBar), "FontName");
    FontName->setToolTip(QStringLiteral("Font Name"));
    FontName->setStatusTip(QStringLiteral("Select font name"));
    FontName->setMinimumContentsLength(10);
    StandardToolBar->addWidget(FontName);
    TextSizeCombo = Named(new QComboBox(StandardToolBar), "TextSizeCombo");
    TextSizeCombo->setToolTip(QStringLiteral("Font size"));
    // The page's fontSize command takes the sizes 1 to 7, so TextSizeComboChange can pass the
    // entry's text on unchanged.
    for (int size = 1; size <= 7; ++size)
        TextSizeCombo->addItem(QString::number(size));
    StandardToolBar->addWidget(TextSizeCombo);
    StandardToolBar->addSeparator();

    QToolBar* bar = StandardToolBar;
    TntToolButton3 =
        FormatButton(bar, "TntToolButton3", "edit-undo", FormatIcon::Undo, QStringLiteral("Undo"));
    TntToolButton4 =
        FormatButton(bar, "TntToolButton4", "edit-redo", FormatIcon::Redo, QStringLiteral("Redo"));
    BoldButton =
        ToolButton(bar, "BoldButton", QStringLiteral("B"), "format-text-bold", QStringLiteral("Bold"));
    ItalicButton =
        ToolButton(bar, "ItalicButton", QStringLiteral("I"), "format-text-italic", QStringLiteral("Italic"));
    UnderlineButton = ToolButton(bar, "UnderlineButton", QStringLiteral("U"), "format-text-underline",
                                 QStringLiteral("Underline"));
    QFont bold = BoldButton->font();
    bold.setBold(true);
    BoldButton->setFont(bold);
    QFont italic = ItalicButton->font();
    italic.setItalic(true);
    ItalicButton->setFont(italic);
    QFont underline = UnderlineButton->font();
    underline.setUnderline(true);
    UnderlineButton->setFont(underline);
    ToolButton1 = FormatButton(bar, "ToolButton1", "format-justify-left", FormatIcon::AlignLeft,
                               QStringLiteral("Align left"));
    ToolButton2 = FormatButton(bar, "ToolButton2", "format-justify-center", FormatIcon::AlignCenter,
                               QStringLiteral("Center"));
    ToolButton5 = FormatButton(bar, "ToolButton5", "format-justify-right", FormatIcon::AlignRight,
                               QStringLiteral("Align right"));
    ToolButton3 = FormatButton(bar, "ToolButton3", "format-text-color", FormatIcon::TextColor,
                               QStringLiteral("Text colour"));
    ToolButton6 = FormatButton(bar, "ToolButton6", "insert-image", FormatIcon::Picture,
                               QStringLiteral("Insert a picture"));
    ToolButton7 = FormatButton(bar, "ToolButton7", "document-properties", FormatIcon::Page,
                               QStringLiteral("Document properties: background picture and colour"));
    ToolButton8 =
        FormatButton(bar, "ToolButton8", "insert-link", FormatIcon::Link, QStringLiteral("Insert a link"));

    connect(TntToolButton3, &QToolButton::clicked, this, [this] { ExecOleCommand(*this, 15); });
    connect(TntToolButton4, &QToolButton::clicked, this, [this] { ExecOleCommand(*this, 16); });
    // These six differ in nothing but the command name, so one loop joins them all. The name is
    // copied into each handler as a QString, since the handlers outlive this array.
    const std::pair<QToolButton*, const char*> commands[] = {
        {BoldButton, "bold"},         {ItalicButton, "italic"},       {UnderlineButton, "underline"},
        {ToolButton1, "justifyLeft"}, {ToolButton2, "justifyCenter"}, {ToolButton5, "justifyRight"}};
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this, [this, command = QString::fromLatin1(command)] {
            ExecEditorCommand(*this, command);
            SetWBFocus();
        });
    connect(ToolButton3, &QToolButton::clicked, this, &TZEditor::ToolButton3Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TZEditor::Addimage1Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TZEditor::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TZEditor::ToolButton8Click);
    // activated is sent for a choice made by the user and not for changes made by code. Filling
    // the boxes or setting them to -1 therefore sends no command to the page.
    connect(BlockFormatCombo, &QComboBox::activated, this, &TZEditor::BlockFormatComboChange);
    connect(FontName, &QComboBox::activated, this, &TZEditor::FontNameChange);
    connect(TextSizeCombo, &QComboBox::activated, this, &TZEditor::TextSizeComboChange);
}

// Builds the part above the page: recipient, sender, subject and attachments in Panel1, and the CC
// and BCC fields in Panel4. Both sit in one column without spacing, to which BuildSurface later
// adds the page.
void TZEditor::BuildHeader() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    Panel1 = Pane("Panel1", central);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(4, 4, kRightGap, 3);
    grid->setVerticalSpacing(3);
    button2 = Named(new QPushButton(QStringLiteral("To:"), Panel1), "button2");
    ComboBox2 = Named(new QComboBox(Panel1), "ComboBox2");
    ComboBox2->setEditable(true);
    // Pressing Enter in the box must not add what was typed to the list of addresses.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // The completer works on the box's own model, so addresses put into the box later are offered
    // without further work.
    auto* completer = new AddressCompleter(ComboBox2->model(), ComboBox2);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The typed part may stand anywhere in an address, so "nn" also finds "ann".
    completer->setFilterMode(Qt::MatchContains);
    ComboBox2->setCompleter(completer);
    auto* from = new QLabel(QStringLiteral("From:"), Panel1);
    ComboBox1 = Named(new QComboBox(Panel1), "ComboBox1");
    auto* subject = new QLabel(QStringLiteral("Subject:"), Panel1);
    Edit4 = Named(new QLineEdit(Panel1), "Edit4");
    Button4 = Named(new QPushButton(QStringLiteral("Attach"), Panel1), "Button4");
    TntListView1 = Named(new QListWidget(Panel1), "TntListView1");
    TntListView1->setViewMode(QListView::ListMode);
    TntListView1->setFlow(QListView::LeftToRight);
    TntListView1->setWrapping(true);
    // Several files can be selected at once, and both Open and Delete act on the whole selection.
    TntListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TntListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TntListView1->setIconSize(QSize(16, 16));
    TntListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(button2, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(from, 1, 0);
    grid->addWidget(ComboBox1, 1, 1);
    grid->addWidget(subject, 2, 0);
    grid->addWidget(Edit4, 2, 1);
    grid->addWidget(Button4, 3, 0, Qt::AlignTop);
    grid->addWidget(TntListView1, 3, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(Panel1);

    AttachmentMenu = Named(new QMenu(this), "AttachmentMenu");
    Open1 = Named(AttachmentMenu->addAction(QStringLiteral("Open")), "Open1");
    Delete1 = Named(AttachmentMenu->addAction(QStringLiteral("Delete")), "Delete1");
    connect(Open1, &QAction::triggered, this, &TZEditor::Open1Click);
    connect(Delete1, &QAction::triggered, this, &TZEditor::Delete1Click);
    connect(TntListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AttachmentMenu->popup(TntListView1->viewport()->mapToGlobal(at)); });
    // The handler takes no item and works through the selection, so a double click opens every
    // file that is selected at that moment.
    connect(TntListView1, &QListWidget::itemDoubleClicked, this, &TZEditor::Open1Click);
    // Bound to the list itself, so the Delete key removes attachments only while the list has the
    // focus and keeps its usual meaning in the text fields and the page.
    auto* del = new QShortcut(QKeySequence::Delete, TntListView1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &TZEditor::Delete1Click);

    Panel4 = Pane("Panel4", central);
    auto* cc = new QGridLayout(Panel4);
    cc->setContentsMargins(4, 0, kRightGap, 5);
    cc->setVerticalSpacing(3);
    Button1 = Named(new QPushButton(QStringLiteral("Cc:"), Panel4), "Button1");
    Edit2 = Named(new QLineEdit(Panel4), "Edit2");
    Button3 = Named(new QPushButton(QStringLiteral("BCc:"), Panel4), "Button3");
    Edit3 = Named(new QLineEdit(Panel4), "Edit3");
    cc->addWidget(Button1, 0, 0);
    cc->addWidget(Edit2, 0, 1);
    cc->addWidget(Button3, 1, 0);
    cc->addWidget(Edit3, 1, 1);
    cc->setColumnStretch(1, 1);
    // The first column as wide in both panels, so the fields line up.
    const int labelWidth =
        std::max({button2->sizeHint().width(), Button1->sizeHint().width(), Button3->sizeHint().width(),
                  Button4->sizeHint().width(), subject->sizeHint().width()});
    grid->setColumnMinimumWidth(0, labelWidth);
    cc->setColumnMinimumWidth(0, labelWidth);
    // Hidden until LayoutHeader finds the CC/BCC switch checked.
    Panel4->hide();
    column->addWidget(Panel4);
    // The picked contacts' addresses go after what the field holds.
    connect(button2, &QPushButton::clicked, this,
            [this] { ComboBox2->setCurrentText(AppendPickedAddresses(ComboBox2->currentText())); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Edit2->setText(AppendPickedAddresses(Edit2->text())); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Edit3->setText(AppendPickedAddresses(Edit3->text())); });

    // textChanged is sent for changes made by code as well, so a subject set by a template also
    // reaches the caption.
    connect(Edit4, &QLineEdit::textChanged, this, &TZEditor::ShowCaption);
    connect(Button4, &QPushButton::clicked, this, &TZEditor::Button4Click);

    ExplorerDrop1 = new TExplorerDrop(this);
    ExplorerDrop1->AllowFolders = false;
    // Only the upper panel is named as the place for drops. Files dropped there take the same path
    // into the list as chosen ones, and folders are not accepted.
    ExplorerDrop1->SetDestinationControl(Panel1);
    connect(ExplorerDrop1, &TExplorerDrop::OnDropped, this,
            [this](const QStringList& files) { AddAttachments(files); });
}

// Needs the central widget and its column layout from BuildHeader and the context menu from
// BuildMenus, so it is the last of the build steps.
void TZEditor::BuildSurface() {
    WebBrowser1 = Named(new EditorBrowser(centralWidget()), "WebBrowser1");
    WebBrowser1->ContextMenu = PopupMenu1;
    WebBrowser1->setMinimumHeight(120);
    // The cast holds because BuildHeader gives the central widget a QVBoxLayout; another kind of
    // layout there would break this line. With a stretch of 1 the page takes the height that the
    // panels leave over.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(WebBrowser1, 1);
    connect(WebBrowser1, &MailBrowser::DocumentLoaded, this, [this](bool ok) {
        // A page that failed to load is not made editable and starts no charset timer. After a
        // good load both happen again for the new document, because editing is switched on per
        // document.
        if (!ok) return;
        EnableDesignMode(*this);
        Timer4->start();
    });
}

void TZEditor::FillFontNames() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(family.toStdString());
    FontName->clear();
    for (const std::string& name : SortedFontNames(std::move(names)))
        FontName->addItem(QString::fromStdString(name));
    // A box selects its first entry when it is filled. Going back to -1 leaves it blank, so it
    // does not claim a font that the text may not have.
    FontName->setCurrentIndex(-1);
}

// The block formats need two switches, HTML and the additional styling, while the other controls
// need just HTML. Undo and redo are left out of the list on purpose of use in plain text too: they
// are not touched here and stay enabled.
void TZEditor::ApplyFormattingEnabled() {
    const bool html = HTML1->isChecked();
    BlockFormatCombo->setEnabled(html && Morestylingoptionsentershiftenter1->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             FontName, TextSizeCombo, BoldButton, ItalicButton, UnderlineButton, ToolButton1, ToolButton2,
             ToolButton5, ToolButton3, ToolButton6, ToolButton7, ToolButton8})
        control->setEnabled(html);
}

// The list shows one row for up to one file and two rows for more. With a font height of 16 a row
// is 22, giving heights of 22 and 46. With a font height of 12 a row is 18, and the lower limits
// 21 and 41 apply. Call this after each change to the list or to the CC/BCC switch.
void TZEditor::LayoutHeader() {
    const int row = TntListView1->fontMetrics().height() + 6;
    TntListView1->setFixedHeight(TntListView1->count() > 1 ? std::max(41, 2 * row + 2) : std::max(21, row));
    Panel4->setVisible(CCBCC1->isChecked());
}

// Runs on each change of the subject and after files are added or removed, because the title is
// made of both. An empty subject shows as "New mail", with the size text still behind it.
void TZEditor::ShowCaption() {
    const QString subject = Edit4->text();
    setWindowTitle((subject.isEmpty() ? QStringLiteral("New mail") : subject) +
                   QString::fromStdString(AttachmentSizeText()));
}

int TZEditor::PriorityFromMenu() const {
    const std::pair<QAction*, int> levels[] = {{N11, 1}, {N21, 2}, {N31, 3}, {N41, 4}, {N51, 5}};
    for (const auto& [item, level] : levels)
        if (item->isChecked()) return level;
    // Normal priority is the answer if no level is checked.
    return 3;
}

void TZEditor::IdSMTP1Work(bool writing, std::int64_t count) {
    // Only bytes being written count as progress of a send; reports about reading are dropped.
    if (!writing) return;
    // The send thread never touches the window: the count goes through the main thread's queue.
    QPointer<TZEditor> self(this);
    PostToMainThread([self, count] {
        // The window is tested when the queued call runs, not when it is posted, so a count that
        // arrives after the window is gone is dropped.
        if (self) emit self->SendProgress(count);
    });
}

void TZEditor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Starting a running QTimer begins its interval again, so a window shown twice within a second
    // asks the page for its formats once.
    Timer5->start();
}

// The checks run from the strictest down. A send in progress refuses the close without asking,
// even when the closing was confirmed before. After that the question comes only if the close is
// not yet confirmed, the setting wants it and the window is visible.
void TZEditor::closeEvent(QCloseEvent* event) {
    if (Sending) { // the send job still needs the window's texts and gives it back on failure
        event->ignore();
        return;
    }
    if (!CloseConfirmed && CurrentSettings()->AskBeforeClosingUnsaved && isVisible()) {
        // A Yes stays stored, so a later close of this window does not ask again. A No leaves the
        // value false, and the next attempt asks once more.
        CloseConfirmed = Modal().Question(this, QString::fromStdString(QuestionCaption),
                                          QString::fromStdString(LanguageTexts[kCloseQuestionEntry]));
        if (!CloseConfirmed) {
            event->ignore();
            return;
        }
    }
    // Reached only by a close that goes through, so a refused one neither records the size nor
    // stops the charset timer.
    EditorWidth = width();
    EditorHeight = height();
    Timer4->stop();
    QMainWindow::closeEvent(event);
}

} // namespace zora
