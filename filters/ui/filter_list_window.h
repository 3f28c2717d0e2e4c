#pragma once
// The filter list, TForm15 ("Filter"): every rule of "Actions.dat" in a
// seven-column list with open, delete, up, down and new. The rows come in
// file order; a click on a column header sorts the shown rows by it.

#include <QDialog>

class QMenu;
class QPushButton;
class QTreeWidget;

namespace zora {

class HeaderSorting;

class TForm15 : public QDialog {
public:
    explicit TForm15(QWidget* parent = nullptr);

    // The rows filled again from FilterRules (LoadFilterRules).
    void LoadFilterRules();

    void Open1Click();
    void Lschen1Click(); // Delete
    void Up1Click();
    void Down1Click();
    void BitBtn1Click(); // "Set new action"
    void BitBtn2Click(); // "Close"
    void ListView1ColumnClick(int column);

    QTreeWidget* ListView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    HeaderSorting* Sorting = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The first line of the one selected row's rule; -1 unless exactly one
    // row is selected.
    long SelectedRuleStart() const;
    // Runs a change of the rules and refills, telling of a failed save.
    template <typename Change>
    void ChangeRules(Change change);
};

extern TForm15* Form15;

} // namespace zora
