/*
 * Keeps a set of radio buttons and one selected index in step. Clicks and calls from code both
 * pass through SetItemIndex, which emits Clicked only when the index really changes.
 */
#include "core/ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace zora {

RadioGroup::RadioGroup(const QString& title, int columns, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), grid_(new QGridLayout(this)),
      columns_(std::max(1, columns)) {
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { SetItemIndex(id); });
}

void RadioGroup::SetItems(const QStringList& items) {
    // buttons() returns a copy of the list, so removing inside the loop is fine.
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    index_ = -1;
    // Rounded up, then filled column by column: 5 items in 2 columns make 3 rows, and item 3 goes
    // to row 0, column 1.
    const int rows = (static_cast<int>(items.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        grid_->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    }
}

void RadioGroup::SetItemText(int index, const QString& text) {
    if (index < 0 || index >= items_.size()) return;
    items_[index] = text;
    buttons_->button(index)->setText(text);
}

void RadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= items_.size()) index = -1;
    if (index >= 0) buttons_->button(index)->setChecked(true);
    if (index == index_) return;
    if (index < 0 && buttons_->checkedButton() != nullptr) {
        // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
        // for that moment.
        buttons_->setExclusive(false);
        buttons_->checkedButton()->setChecked(false);
        buttons_->setExclusive(true);
    }
    index_ = index;
    emit Clicked(index);
}

} // namespace zora
