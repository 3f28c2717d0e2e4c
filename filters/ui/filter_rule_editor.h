#pragma once
// The filter rule editor, TForm24 ("Filter"): one rule's kind, account,
// condition with its value and action with its parameter. Saving stores the
// rule in FilterRules (in place of the rule opened, else as a new last
// rule), writes "Actions.dat" and refills the filter list.

#include <string>

#include <QDialog>

class QComboBox;
class QPushButton;

namespace zora {

struct RuleFields;

// The first line of the rule the editor shows; -1 for a new rule.
extern long EditRuleIndex;

class TForm24 : public QDialog {
public:
    explicit TForm24(QWidget* parent = nullptr);

    // The items' texts in the current language; the choices stay.
    void FillLanguageTexts();
    // The editor filled from the rule starting at `start` (EditRuleIndex set
    // by the caller) and shown modally. Throws std::invalid_argument for a
    // rule whose codes are no numbers.
    void ShowRule(long start);
    // What the fields hold now.
    RuleFields Fields() const;

    void ComboBox1Change();
    void ComboBox2Change();
    void BitBtn1Click();
    void BitBtn2Click();

    QComboBox* ComboBox5 = nullptr; // kind
    // The rule's account, refilled with the account names.
    QComboBox* ComboBox6 = nullptr;
    QComboBox* ComboBox1 = nullptr; // condition
    QComboBox* ComboBox4 = nullptr; // condition value
    QComboBox* ComboBox2 = nullptr; // action
    QComboBox* ComboBox3 = nullptr; // action parameter
    QPushButton* BitBtn1 = nullptr; // Save
    QPushButton* BitBtn2 = nullptr; // Close

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern TForm24* Form24;

// A new rule for the sender: the filter list shown, then the editor with
// incoming mail, every account, the sender's address as condition 0's value.
void NewRuleForSender(const std::string& from);

} // namespace zora
