/*
 * Puts the list settings into list boxes and carries the user's edits back to them. An edit takes
 * a snapshot of the list, builds a changed copy and saves it through SaveEditedList, which then
 * refills the box from the list. Text is converted on the way in and out, since the boxes hold
 * Unicode and most lists hold ANSI bytes.
 */
#include "core/ui/options_lists.h"

#include "core/ui/input_box.h"
#include "core/ui/modal_windows.h"
#include "core/unicode.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QListWidget>

namespace zora {

namespace {

// The Delete key in a list box runs its delete command.
class DeleteKey : public QObject {
public:
    // The box is the parent, so the filter is deleted with it and `run` may safely hold a pointer
    // to the box.
    DeleteKey(QListWidget* box, std::function<void()> run) : QObject(box), run_(std::move(run)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            run_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> run_;
};

} // namespace

// TextOfEntry is the reverse, and the two must choose the encoding alike, or a selected item would
// no longer match its entry when it is to be deleted.
std::string EntryOfText(ListSetting list, const QString& text) {
    // The spam words are Unicode; the other lists are ANSI files.
    return list == ListSetting::SpamWords ? text.toStdString() : Utf8ToAnsi(text.toStdString());
}

QString TextOfEntry(ListSetting list, const std::string& entry) {
    return QString::fromStdString(list == ListSetting::SpamWords ? entry : AnsiToUtf8(entry));
}

void ShowListIn(QListWidget* box, ListSetting list) {
    box->clear();
    for (const std::string& entry : *ListOf(list).Snapshot())
        box->addItem(TextOfEntry(list, entry));
}

std::vector<std::string> SelectedEntries(QListWidget* box, ListSetting list) {
    std::vector<std::string> entries;
    for (const QListWidgetItem* item : box->selectedItems())
        entries.push_back(EntryOfText(list, item->text()));
    return entries;
}

// The box is refilled whether or not saving threw, so it shows what the list holds rather than
// what was attempted. Refilling also drops the selection.
void SaveEditedList(ListSetting list, StringList entries, QListWidget* box) {
    try {
        SaveListSetting(list, std::move(entries));
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    ShowListIn(box, list);
}

QListWidget* ListSettingBox(TForm2& form, QBoxLayout* layout, const char* name, ListSetting list) {
    auto* box = new QListWidget;
    box->setObjectName(QString::fromLatin1(name));
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The actions that ListCommand adds to the box make up its context menu.
    box->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(box, 1);
    // The empty restore makes the dialog's reject pass over this binding: list edits are saved at
    // once and Escape does not undo them.
    form.Bind({[box, list] { ShowListIn(box, list); }, {}});
    new DeleteKey(box, [box, list] {
        SaveEditedList(list, WithoutEntries(*ListOf(list).Snapshot(), SelectedEntries(box, list)), box);
    });
    return box;
}

// The box owns the action and is also the context of the connection, so both end with it.
QAction* ListCommand(QListWidget* box, const char* name, const char* text, std::function<void()> run) {
    auto* action = new QAction(QString::fromUtf8(text), box);
    action->setObjectName(QString::fromLatin1(name));
    box->addAction(action);
    QObject::connect(action, &QAction::triggered, box, [run] { run(); });
    return action;
}

QListWidget* ExtensionListBox(TForm2& form, QBoxLayout* layout, const char* name, ListSetting list,
                              const char* addName, const char* deleteName) {
    QListWidget* box = ListSettingBox(form, layout, name, list);
    ListCommand(box, addName, "Add", [box, list] {
        QString answer;
        if (!InputQueryBox(QStringLiteral("Extension"), QStringLiteral("Extension:"), QString(), answer))
            return;
        // Converted to ANSI before it is compared or stored, as the extension lists are ANSI. An
        // answer that yields no entry changes nothing, just like a cancelled box.
        const std::string entry = ExtensionEntry(Utf8ToAnsi(answer.toStdString()));
        if (entry.empty()) return;
        SaveEditedList(list, WithEntry(list, *ListOf(list).Snapshot(), entry), box);
    });
    // Does the same as the Delete key that ListSettingBox installs, so a change to one belongs in
    // the other too.
    ListCommand(box, deleteName, "Delete", [box, list] {
        SaveEditedList(list, WithoutEntries(*ListOf(list).Snapshot(), SelectedEntries(box, list)), box);
    });
    return box;
}

} // namespace zora
