#pragma once
// The options dialog TForm2: the page tree on the left, 28 pages on the
// right, "Save and Close" below. Its controls show the settings store and
// change it at once; "Save and Close" writes Setup.ini, Escape puts back
// what the controls changed since the dialog was shown. The list settings,
// the template files, "AutoLogin.dat" and the language take effect at once.
// The pages are built in options_pages_*.cpp, by the part of the options
// they hold.

#include "core/settings_store.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zora {

class RadioGroup;

// What the dialog's commands need of the rest of the program; the program
// installs it (app/ui/settings_windows.cpp), tests their own.
// The General page's desktop commands.
enum class DesktopAction { MailtoHandler, DesktopShortcut, MenuShortcut, RegisterEml, RegisterVcard };

// The Backup page's schedule: the type of backup (0 none, 1 each start,
// 2 daily, 3 weekly, 4 monthly) and a folder of its own for each backup.
struct BackupSchedule {
    int Mode = 0;
    bool SeparateFolders = false;
};

class OptionsActions {
public:
    virtual ~OptionsActions() = default;
    // Puts the settings into effect in the windows (fonts, ticker, timers,
    // panels, sort direction, browser options).
    virtual void ApplySettings(const Settings& settings) = 0;
    // The names of the accounts and of the users, for the two default boxes.
    virtual std::vector<std::string> AccountNames() = 0;
    virtual std::vector<std::string> UserNames() = 0;
    virtual void SaveMessageIndex() = 0;
    virtual void ResetAddressList() = 0;
    // The addresses of the contacts, and the recipients of the mails in the
    // accounts' sent folders.
    virtual std::vector<std::string> ContactAddresses() = 0;
    virtual std::vector<std::string> SentFolderRecipients() = 0;
    virtual void RebuildTemplateMenus() = 0;
    virtual void RefreshContactList() = 0;
    virtual void RebuildFolderTree() = 0;
    virtual void RepaintMessageList() = 0;
    // The twelve proxy values (hosts, ports, users, passwords, the two
    // "True"/"False" switches and the SOCKS versions, in "proxy.ini" order);
    // setting them saves "proxy.ini".
    virtual std::vector<std::string> ProxyValues() = 0;
    virtual void SetProxyValues(const std::vector<std::string>& values) = 0;
    // The desktop commands, each false when it failed.
    virtual bool RunDesktopAction(DesktopAction action) = 0;
    virtual bool AutostartEnabled() = 0;
    virtual bool SetAutostart(bool on) = 0;
    // The Encrypt page's "Set Password": sets, changes or removes the
    // profile password and tells the user what happened.
    virtual void SetStorePassword(bool passwordChecked, const std::string& password) = 0;
    // The Backup page: the schedule as "Backup.ini" holds it, and a changed
    // one saved (the next start then backs up when a schedule is set).
    virtual BackupSchedule LoadBackupSchedule() = 0;
    virtual void SaveBackupSchedule(const BackupSchedule& schedule) = 0;
    // "Manual backup" (a new folder named for the date and time) and "Backup
    // mail-database into:" (a folder the user chooses). The Database page's
    // "Scan Mail-Database" and "Repair/Optimize Mail-Database". Each is
    // refused while mail is checked or sent, and tells the user the outcome.
    virtual void BackupNow(bool chooseFolder) = 0;
    virtual void ScanStore() = 0;
    virtual void OptimizeStore() = 0;
};

// The commands fall back to doing nothing until the program installs its own.
void SetOptionsActions(OptionsActions* actions);
OptionsActions& Actions();

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;       // the page tree
    QStackedWidget* PageControl1; // the 28 pages, tabs hidden
    QWidget* LanguagePage;
    RadioGroup* RadioGroup1 = nullptr; // one item per language file
    QPushButton* BitBtn22;             // "Save and Close"
    QComboBox* ComboBox5 = nullptr;    // "Default Mailaccount:"
    QComboBox* ComboBox7 = nullptr;    // "Default User:"
    QComboBox* ComboBox16 = nullptr;   // UiFontName
    QComboBox* ComboBox3 = nullptr;    // EditorDefaultFontName
    QComboBox* ComboBox2 = nullptr;    // colour presets
    QLineEdit* TntEdit1 = nullptr;     // options password
    QLineEdit* TntEdit2 = nullptr;     // its confirmation
    QCheckBox* TntCheckBox14 = nullptr;
    QCheckBox* CheckBox40 = nullptr;       // run with the desktop
    QCheckBox* CheckBox11 = nullptr;       // the profile has a password
    QListWidget* ListBox5 = nullptr;       // spam words
    QListWidget* ListBox3 = nullptr;       // black list
    QListWidget* ListBox8 = nullptr;       // trusted senders
    QListWidget* ListBox4 = nullptr;       // do not zip
    QListWidget* ListBox6 = nullptr;       // warn when opening
    QListWidget* ListBox2 = nullptr;       // user template names
    QLineEdit* Edit11 = nullptr;           // user template name
    QPlainTextEdit* Memo2 = nullptr;       // user template text
    QPlainTextEdit* TemplateMemos[5] = {}; // Memo6, Memo5, Memo4, TntMemo1, Memo7

    // The page of each index, in page-control order.
    QWidget* Page(int index) const;
    // The page a tree node's text leads to, -1 for none: of two node entries
    // with the same text the later page wins.
    static int PageOfNodeText(const QString& text);
    // The tree in its shape of nine top nodes, texts from the language.
    void RebuildPageTree();
    // Selects the node and shows its page, as a click does.
    void TreeView1Click(QTreeWidgetItem* item);

    // The controls show the store; nothing is acted on.
    void ShowSettings();
    // The language list: the names of the files of "Languages/" (in the
    // folder ResourceFolder gives) without extension, sorted without regard to case.
    void FillLanguageList();
    // Selects the item of the language name, or "English" when there is none;
    // a different item loads and applies that language.
    void SelectLanguage(const std::string& name);
    // The first start: modal on the Language page, the page tree hidden.
    void ShowFirstStart();
    // The list settings and the template texts as loaded at login.
    void ShowListSettings();
    // At login: the autostart box as the desktop has it and the password box
    // as the profile is (its fields stay empty), acting on neither.
    void ShowProfileState();
    // FillFontLists: the screen's fonts, each once, sorted.
    void FillFontLists();
    // The default-user box: entry 326 first, then the users; the one
    // "AutoLogin.dat" names is selected, else the first item.
    void ShowDefaultUsers();
    static constexpr std::size_t kNoDefaultUserEntry = 326;

    void BitBtn22Click();
    // Asks for the background picture or the vCard file and copies it into
    // the profile folder; its file name, or nothing when cancelled.
    std::optional<std::string> ChooseSettingFile(bool picture);

    // Used by the page builders: a control bound to a setting. `restore`
    // puts the setting back from the values the dialog was shown with.
    struct Binding {
        std::function<void()> show;
        std::function<void(Settings&, const Settings&)> restore;
    };
    void Bind(Binding binding) { bindings_.push_back(std::move(binding)); }
    // A setting changed in a control: stored, then put into effect.
    void Change(const std::function<void(Settings&)>& change);
    // Rules that enable controls from the settings, run after every change.
    void AddEnableRule(std::function<void()> rule) { enableRules_.push_back(std::move(rule)); }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* AddPage(const char* name, QVBoxLayout*& layout);
    void BuildGeneralPages();
    void BuildMailPages();
    void BuildColorPage();
    void BuildStorePages();
    void BuildListPages();
    void BuildTemplatePages();
    void BuildProxyPage();
    void RunEnableRules();
    void RadioGroup1Click(int index);
    void ShowTemplates();
    void ShowUserTemplateNames();
    void ShowUserTemplate();
    void DeleteSelectedTemplate();
    void SaveUserTemplates();
    // UseBackgroundImage or AttachVCard clicked: the file asked for when the
    // box became checked (cancelling clears it again), then the new-mail,
    // reply and forward templates rewritten.
    void ChooseTemplateFile(bool picture);

    std::vector<QWidget*> pages_;
    std::vector<Binding> bindings_;
    std::vector<std::function<void()>> enableRules_;
    Settings shownWith_;
    bool showing_ = false;
};

extern TForm2* Form2;

} // namespace zora
