#pragma once
// A group of radio buttons chosen by index, as the option dialogs use them:
// setting an index other than the current one acts like the user's click.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

namespace zora {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title, int columns = 1, QWidget* parent = nullptr);

    // Replaces the items; none is selected afterwards.
    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    // Replaces the text of one item; the selection stays.
    void SetItemText(int index, const QString& text);
    // -1 when none is selected.
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);

signals:
    // The selected item changed, by a click or by SetItemIndex.
    void Clicked(int index);

private:
    QButtonGroup* buttons_;
    QGridLayout* grid_;
    QStringList items_;
    int columns_;
    int index_ = -1;
};

} // namespace zora
