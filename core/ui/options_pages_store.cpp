// The options pages Database, Backup, Encrypt and Proxy.

#include "core/ui/options_controls.h"
#include "core/ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zora {

// Builds the Database, Backup and Encrypt pages in this order. AddPage points l at the layout of
// the page it adds, so a control lands on the page whose AddPage ran last, and a block must stay
// behind its own call.
void TForm2::BuildStorePages() {
    QVBoxLayout* l = nullptr;

    // 14 Database
    AddPage("DatabasePage", l);
    Heading(l, "TntLabel21", "Optimize database");
    QHBoxLayout* r = Row(l);
    Button(r, "Button3", "Scan Mail-Database", [] { Actions().ScanStore(); });
    Button(r, "Button4", "Repair/Optimize Mail-Database", [] { Actions().OptimizeStore(); });
    Button(r, "TntButton4", "Save the message index", [] { Actions().SaveMessageIndex(); });
    r->addStretch();
    Check(*this, l, "CheckBox18", "Scan database every startup", &Settings::ScanDatabaseAtStart);
    l->addStretch();

    // 15 Backup
    AddPage("BackupPage", l);
    Heading(l, "TntLabel23", "Automatic backup");
    r = Row(l);
    // Both buttons run the same action; only the flag tells the plain manual backup (false) from
    // the one into a folder named by the caption (true).
    Button(r, "Button5", "Manual backup", [] { Actions().BackupNow(false); });
    Button(r, "BitBtn2", "Backup mail-database into:", [] { Actions().BackupNow(true); });
    r->addStretch();
    auto* backupType = new RadioGroup(QStringLiteral("Type of backup"), 1);
    backupType->setObjectName(QStringLiteral("RadioGroup4"));
    // The position of an item is the number that is saved: ItemIndex() goes into the schedule
    // unchanged and Mode comes back as an index, so 0 is no automatic backup and 2 is once a day.
    // An item put in between would shift the meaning of schedules already saved.
    backupType->SetItems({"No automatic backup", "Backup the database at each start",
                          "Backup the database once a day", "Backup the Database once a week",
                          "Backup the Database once a month"});
    l->addWidget(backupType);
    auto* eachFolder = new QCheckBox(QStringLiteral("Save each Backup into a different folder"));
    eachFolder->setObjectName(QStringLiteral("CheckBox41"));
    l->addWidget(eachFolder);
    // "Backup.ini" is written at every change by the user, never by showing it.
    const auto saveSchedule = [backupType, eachFolder] {
        // Mode and folder choice are passed together, so changing one control also writes the
        // present state of the other.
        Actions().SaveBackupSchedule({backupType->ItemIndex(), eachFolder->isChecked()});
    };
    // RadioGroup emits Clicked for SetItemIndex too, while QCheckBox::clicked comes from the user
    // alone. The loader below therefore depends on its blocker for the group.
    connect(backupType, &RadioGroup::Clicked, this, saveSchedule);
    connect(eachFolder, &QCheckBox::clicked, this, saveSchedule);
    // The schedule is not part of Settings: the first function reads it through Actions(), and the
    // second, which would write into Settings, is left empty because saveSchedule has already
    // stored each change.
    Bind({[backupType, eachFolder] {
              const BackupSchedule schedule = Actions().LoadBackupSchedule();
              const QSignalBlocker quietType(backupType);
              const QSignalBlocker quietBox(eachFolder);
              // A Mode outside 0 to 4 selects nothing, because SetItemIndex turns it into -1.
              backupType->SetItemIndex(schedule.Mode);
              eachFolder->setChecked(schedule.SeparateFolders);
          },
          {}});
    l->addStretch();

    // 16 Encrypt
    AddPage("EncryptPage", l);
    Heading(l, "TntLabel24", "Encrypt database and user account");
    auto* password = new QCheckBox(QStringLiteral("Password"));
    password->setObjectName(QStringLiteral("CheckBox11"));
    CheckBox11 = password;
    l->addWidget(password);
    auto* grid = new QGridLayout;
    l->addLayout(grid);
    auto* first = new QLineEdit;
    first->setObjectName(QStringLiteral("Edit22"));
    first->setEchoMode(QLineEdit::Password);
    auto* confirmLabel = new QLabel(QStringLiteral("Confirmation:"));
    confirmLabel->setObjectName(QStringLiteral("TntLabel47"));
    auto* second = new QLineEdit;
    second->setObjectName(QStringLiteral("TntEdit3"));
    second->setEchoMode(QLineEdit::Password);
    auto* firstLabel = new QLabel(QStringLiteral("Password:"));
    firstLabel->setObjectName(QStringLiteral("StorePasswordLabel"));
    grid->addWidget(firstLabel, 0, 0);
    grid->addWidget(first, 0, 1);
    grid->addWidget(confirmLabel, 1, 0);
    grid->addWidget(second, 1, 1);
    r = Row(l);
    // Passes the state of the box and the first field; the second field is used for the comparison
    // in enable and goes no further.
    QPushButton* set = Button(r, "Button12", "Set Password", [password, first] {
        Actions().SetStorePassword(password->isChecked(), first->text().toStdString());
    });
    r->addStretch();
    // The fields while the box is checked; the button while both say the same.
    const auto enable = [password, first, second, set] {
        first->setEnabled(password->isChecked());
        second->setEnabled(password->isChecked());
        // Does not look at the box, so the button can also be pressed with the box cleared, which
        // passes false to SetStorePassword.
        set->setEnabled(first->text() == second->text());
    };
    // toggled and textChanged also fire when code changes the box or the text, so the enabled
    // states follow those changes as well as the user's.
    connect(password, &QCheckBox::toggled, this, enable);
    connect(first, &QLineEdit::textChanged, this, enable);
    connect(second, &QLineEdit::textChanged, this, enable);
    // The signals come only with a change, so the first state, a cleared box with both fields
    // disabled, has to be set by hand.
    enable();
    l->addStretch();
}

// Builds the page around a list of twelve strings in which the position alone says what a value
// is. The lambda side creates the controls of one direction and files each under its position;
// store and the loader then walk the positions without knowing the layout.
void TForm2::BuildProxyPage() {
    QVBoxLayout* l = nullptr;

    // 20 Proxy
    AddPage("ProxyPage", l);
    Heading(l, "TntLabel28", "Proxy");
    Check(*this, l, "CheckBox33", "Use Proxy", &Settings::UseProxy);
    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("GroupBox1"));
    l->addWidget(group);
    auto* grid = new QGridLayout(group);
    // Fields in the order of the proxy values.
    std::vector<QLineEdit*> fields(12, nullptr);
    // At each position exactly one of the three vectors holds a control: text fields at 0-3 and
    // 5-8, switches at 4 and 9, version boxes at 10 and 11. The null entries let one loop handle
    // the three kinds.
    std::vector<QCheckBox*> switches(12, nullptr);
    std::vector<QComboBox*> versions(12, nullptr);
    const auto side = [&](int row, int first, const char* title, const char* titleText,
                          const char* versionLabel, const char* versionBox, int versionValue,
                          const char* auth, const char* userLabel, const char* passwordLabel) {
        auto* heading = new QLabel(QString::fromUtf8(titleText));
        heading->setObjectName(QString::fromLatin1(title));
        grid->addWidget(heading, row, 0);
        auto* host = new QLineEdit;
        // Besides being the start position, first picks the object names: 0 means the incoming
        // side, another value the outgoing one.
        host->setObjectName(QString::fromLatin1(first == 0 ? "Edit29" : "Edit31"));
        auto* port = new QLineEdit;
        port->setObjectName(QString::fromLatin1(first == 0 ? "Edit30" : "Edit32"));
        port->setMaximumWidth(70);
        // Restricts typing to digits or an empty field; it sets no upper limit, and setText does
        // not consult it.
        port->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port));
        grid->addWidget(host, row, 1);
        grid->addWidget(port, row, 2);
        auto* vLabel = new QLabel(QStringLiteral("Version:"));
        vLabel->setObjectName(QString::fromLatin1(versionLabel));
        auto* version = new QComboBox;
        version->setObjectName(QString::fromLatin1(versionBox));
        // The index is stored as a number, "3" for Socks5, so the order of these items must not
        // change.
        version->addItems({"None", "Socks4", "Socks4A", "Socks5"});
        grid->addWidget(vLabel, row, 3);
        grid->addWidget(version, row, 4);
        auto* needs = new QCheckBox(QStringLiteral("Needs Username and Password:"));
        needs->setObjectName(QString::fromLatin1(auth));
        grid->addWidget(needs, row + 1, 1, 1, 4);
        auto* uLabel = new QLabel(QStringLiteral("Username:"));
        uLabel->setObjectName(QString::fromLatin1(userLabel));
        auto* user = new QLineEdit;
        user->setObjectName(QString::fromLatin1(first == 0 ? "Edit33" : "Edit38"));
        auto* pLabel = new QLabel(QStringLiteral("Password:"));
        pLabel->setObjectName(QString::fromLatin1(passwordLabel));
        auto* pass = new QLineEdit;
        pass->setObjectName(QString::fromLatin1(first == 0 ? "Edit34" : "Edit39"));
        pass->setEchoMode(QLineEdit::Password);
        grid->addWidget(uLabel, row + 2, 0);
        grid->addWidget(user, row + 2, 1);
        grid->addWidget(pLabel, row + 2, 3);
        grid->addWidget(pass, row + 2, 4);
        fields[first] = host;
        fields[first + 1] = port;
        fields[first + 2] = user;
        fields[first + 3] = pass;
        switches[first + 4] = needs;
        // The version does not follow the other five values of its side, which is why its position
        // is a parameter of its own.
        versions[versionValue] = version;
    };
    // A side takes three grid rows and five consecutive positions, so the outgoing one starts at
    // row 3 and position 5. The version positions run the other way round: 11 for incoming, 10 for
    // outgoing.
    side(0, 0, "Label20", "Incoming proxy:", "Label58", "ComboBox8", 11, "CheckBox26", "Label46", "Label54");
    side(3, 5, "Label26", "Outgoing proxy:", "Label32", "ComboBox9", 10, "CheckBox27", "Label55", "Label57");
    // Sends all twelve values whichever control changed. The vectors are captured by copy because
    // this runs after the function has returned; side may capture by reference since it is called
    // only here.
    const auto store = [fields, switches, versions] {
        std::vector<std::string> values(12);
        for (std::size_t i = 0; i < 12; ++i) {
            if (fields[i] != nullptr) values[i] = fields[i]->text().toStdString();
            if (switches[i] != nullptr) values[i] = switches[i]->isChecked() ? "true" : "false";
            if (versions[i] != nullptr) values[i] = std::to_string(versions[i]->currentIndex());
        }
        Actions().SetProxyValues(values);
    };
    Bind({[fields, switches, versions] {
              const std::vector<std::string> values = Actions().ProxyValues();
              // With a shorter list the controls beyond its end keep what they show; values after
              // the twelfth are ignored.
              for (std::size_t i = 0; i < 12 && i < values.size(); ++i) {
                  if (fields[i] != nullptr) {
                      const QSignalBlocker quiet(fields[i]);
                      fields[i]->setText(QString::fromStdString(values[i]));
                  }
                  if (switches[i] != nullptr) {
                      // toggled fires for setChecked as well. Unblocked, setting position 4 would
                      // run store in the middle of loading and write back controls from 5 on that
                      // are not filled yet.
                      const QSignalBlocker quiet(switches[i]);
                      // Only the exact text "true", as store writes it, sets the box; other text
                      // clears it.
                      switches[i]->setChecked(values[i] == "true");
                  }
                  if (versions[i] != nullptr) {
                      const QSignalBlocker quiet(versions[i]);
                      // atoi gives 0 for empty or non-numeric text and max lifts a negative number
                      // to 0, so such values show "None".
                      versions[i]->setCurrentIndex(std::max(0, std::atoi(values[i].c_str())));
                  }
              }
          },
          {}});
    for (QLineEdit* f : fields)
        if (f != nullptr) connect(f, &QLineEdit::textEdited, this, store);
    for (QCheckBox* c : switches)
        if (c != nullptr) connect(c, &QCheckBox::toggled, this, store);
    for (QComboBox* v : versions)
        if (v != nullptr) connect(v, &QComboBox::activated, this, store);
    // The rule reads the current settings each time it runs; disabling the group greys out its
    // fields but keeps their contents.
    AddEnableRule([group] { group->setEnabled(CurrentSettings()->UseProxy); });
    Check(*this, l, "TntCheckBox4", "Use IPv6", &Settings::UseIPv6);
    l->addStretch();
}

} // namespace zora
