// The options pages Templates (the user templates), the five default
// template texts and Commands (the macro reference).

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/template_files.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_controls.h"
#include "core/user_templates.h"

#include <filesystem>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

namespace {

// Puts a line feed between the lines and none after the last: "a" and "b" become "a\nb". An empty
// list gives an empty text.
QString Joined(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    return texts.join(QLatin1Char('\n'));
}

std::vector<std::string> LinesOf(const QString& text) {
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line, so a cleared memo would be saved as a
    // blank line instead of no lines. A text ending in a line feed does keep its last empty line.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

} // namespace

// Builds the pages of two kinds of template that are saved differently: a user template changes
// only through Save and Delete, while each default text writes its file whenever its memo changes.
void TForm2::BuildTemplatePages() {
    QVBoxLayout* l = nullptr;

    // 21 Templates
    AddPage("TemplatesPage", l);
    Heading(l, "Label44", "Create your own template:");
    QHBoxLayout* r = Row(l);
    ListBox2 = new QListWidget;
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    // The rows are sorted by text and need not follow the order of TemplateList, so the other
    // methods look a template up by name, never by row.
    ListBox2->setSortingEnabled(true);
    // With this policy the list shows its own actions as the context menu; adding popupDelete to
    // it is enough.
    ListBox2->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBox2->setMaximumWidth(220);
    r->addWidget(ListBox2);
    auto* right = new QVBoxLayout;
    r->addLayout(right, 1);
    QHBoxLayout* nameRow = Row(right);
    TextLabel(nameRow, "Label11", "Name:")->setWordWrap(false);
    Edit11 = new QLineEdit;
    Edit11->setObjectName(QStringLiteral("Edit11"));
    nameRow->addWidget(Edit11, 1);
    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName(QStringLiteral("Memo2"));
    right->addWidget(Memo2, 1);
    QHBoxLayout* buttons = Row(right);
    Button(buttons, "BitBtn8", "Save", [this] {
        // The name goes through UserTemplateName and back into the field first, so the field shows
        // the name under which the template is stored.
        Edit11->setText(QString::fromStdString(UserTemplateName(Edit11->text().toStdString())));
        // When the template is not accepted, nothing is written and both fields keep their
        // contents for another try.
        if (!SaveUserTemplate(TemplateList, Edit11->text().toStdString(), LinesOf(Memo2->toPlainText())))
            return;
        SaveUserTemplates();
        Edit11->clear();
    });
    const auto deleteSelected = [this] { DeleteSelectedTemplate(); };
    Button(buttons, "BitBtn13", "Delete", deleteSelected);
    buttons->addStretch();
    auto* popupDelete = new QAction(QStringLiteral("Delete"), ListBox2);
    popupDelete->setObjectName(QStringLiteral("Delete6"));
    ListBox2->addAction(popupDelete);
    connect(popupDelete, &QAction::triggered, this, deleteSelected);
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { ShowUserTemplate(); });
    // The two file names have no control here to be read from, so they are carried over from the
    // shown settings as they are.
    Bind({{}, [](Settings& s, const Settings& shown) {
              s.BackgroundImageFile = shown.BackgroundImageFile;
              s.VCardFile = shown.VCardFile;
          }});
    ListBox2->installEventFilter(this);

    // 22-26 the default template texts
    static const struct {
        const char* page;
        const char* memo;
        TemplateText text;
    } memos[] = {{"NewMailPage", "Memo6", TemplateText::New},
                 {"ReplyTextPage", "Memo5", TemplateText::Reply},
                 {"ForwardTextPage", "Memo4", TemplateText::Forward},
                 {"PrintTextPage", "TntMemo1", TemplateText::Print},
                 {"ConfirmationTextPage", "Memo7", TemplateText::Confirmation}};
    for (const auto& m : memos) {
        AddPage(m.page, l);
        auto* memo = new QPlainTextEdit;
        memo->setObjectName(QString::fromLatin1(m.memo));
        l->addWidget(memo, 1);
        // Indexed by the enum's value, not by the row of the table, which only sets the page
        // order. ShowTemplates uses each entry without a null check, so every value below
        // kTemplateTextCount needs a row.
        TemplateMemos[static_cast<int>(m.text)] = memo;
        const TemplateText text = m.text;
        // textChanged also fires for setPlainText: ShowTemplates has to block it, while
        // ChooseTemplateFile relies on it.
        connect(memo, &QPlainTextEdit::textChanged, this, [memo, text] {
            try {
                SaveTemplateText(text, LinesOf(memo->toPlainText()));
            } catch (const std::exception& e) {
                // An exception must not leave a slot and run into Qt's event loop, so a failed
                // write ends here as a message.
                ShowErrorMessage(QString::fromLocal8Bit(e.what()));
            }
        });
    }

    // 27 Commands
    AddPage("CommandsPage", l);
    auto* reference = new QPlainTextEdit(QString::fromStdString(TemplateMacroReference()));
    reference->setObjectName(QStringLiteral("Memo3"));
    reference->setReadOnly(true);
    l->addWidget(reference, 1);
}

void TForm2::ShowTemplates() {
    for (int i = 0; i < kTemplateTextCount; ++i) {
        const auto text = static_cast<TemplateText>(i);
        std::vector<std::string> lines;
        try {
            // The built-in lines stand in only when no value comes back; a text that was loaded
            // but has no lines is shown empty.
            lines = LoadTemplateText(text).value_or(BuiltInTemplateLines(text));
        } catch (const std::exception&) {
            lines = BuiltInTemplateLines(text); // an unreadable file is left as it is
        }
        // Without the blocker, showing a text would save it at once, and the built-in lines would
        // overwrite a file that could not be read.
        const QSignalBlocker quiet(TemplateMemos[i]);
        TemplateMemos[i]->setPlainText(Joined(lines));
    }
    ShowUserTemplateNames();
}

void TForm2::ShowUserTemplateNames() {
    ListBox2->clear();
    for (const std::string& name : UserTemplateNames(TemplateList))
        ListBox2->addItem(QString::fromStdString(name));
}

// Menus and list are rebuilt even after a failed write, because they show TemplateList in memory,
// which has already changed.
void TForm2::SaveUserTemplates() {
    try {
        TemplateList.SaveToFile(UserFolder + "Template.dat");
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    Actions().RebuildTemplateMenus();
    ShowUserTemplateNames();
}

void TForm2::DeleteSelectedTemplate() {
    if (ListBox2->currentItem() == nullptr) return;
    Edit11->clear();
    // The name is copied into a string before SaveUserTemplates clears the list and with it the
    // selected item.
    if (DeleteUserTemplate(TemplateList, ListBox2->currentItem()->text().toStdString())) SaveUserTemplates();
}

void TForm2::ShowUserTemplate() {
    // Cleared before the check, so with no selection the memo ends up empty while the name field
    // stays.
    Memo2->clear();
    if (ListBox2->currentItem() == nullptr) return;
    const std::string name = ListBox2->currentItem()->text().toStdString();
    Edit11->setText(QString::fromStdString(name));
    Memo2->setPlainText(Joined(UserTemplateLines(TemplateList, name)));
}

// Copies the chosen file into UserFolder and returns its bare name: "/pictures/sky.png" gives
// "sky.png". Cancelling, a path without a file name and a failed copy all give nullopt.
std::optional<std::string> TForm2::ChooseSettingFile(bool picture) {
    const auto chosen =
        Modal().ChooseOpenFile(this, picture ? QStringLiteral("Background picture") : QStringLiteral("vCard"),
                               picture ? QStringLiteral("Pictures (*.jpg *.jpeg *.gif *.bmp *.png)")
                                       : QStringLiteral("vCard (*.vcf)"));
    if (!chosen) return std::nullopt;
    const std::filesystem::path source(chosen->toStdString());
    const std::string name = source.filename().string();
    if (name.empty() || !CopyFileBlockwise(source.string(), UserFolder + name)) return std::nullopt;
    return name;
}

// Expects the switch to be set already. If it is off, no file is asked for; if it is on but no
// file results, it is turned off again, so a switch that is on has a file name.
void TForm2::ChooseTemplateFile(bool picture) {
    const bool on = picture ? CurrentSettings()->UseBackgroundImage : CurrentSettings()->AttachVCard;
    std::optional<std::string> name;
    if (on) name = ChooseSettingFile(picture);
    Change([&](Settings& s) {
        (picture ? s.UseBackgroundImage : s.AttachVCard) = name.has_value();
        (picture ? s.BackgroundImageFile : s.VCardFile) = name.value_or(std::string());
    });
    // Brings the controls in line with the settings, for instance after a cancelled choice has
    // turned the switch off.
    ShowSettings();
    const auto s = CurrentSettings();
    // Both files are passed although only one changed, so the other stays in the rewritten texts.
    const DefaultTemplates t =
        RewriteDefaultTemplates(s->UseBackgroundImage ? s->BackgroundImageFile : std::string(),
                                s->AttachVCard ? s->VCardFile : std::string());
    // Each memo saves its file as its text changes.
    TemplateMemos[static_cast<int>(TemplateText::New)]->setPlainText(Joined(t.newMail));
    TemplateMemos[static_cast<int>(TemplateText::Reply)]->setPlainText(Joined(t.reply));
    TemplateMemos[static_cast<int>(TemplateText::Forward)]->setPlainText(Joined(t.forward));
}

} // namespace zora
