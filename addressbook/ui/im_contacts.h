#pragma once
// The CSV contact import (TIMContacts): a CSV file opened, its fields shown
// with their first values, each contact field mapped to a field number or
// "Nil", then every record imported.

#include "addressbook/csv_table.h"

#include <array>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zora {

class TIMContacts : public QDialog {
public:
    explicit TIMContacts(QWidget* parent = nullptr);

    QLineEdit* Edit1;                      // the field separator
    QListWidget* ListBox1;                 // "number: name: first value"
    std::array<QComboBox*, 12> ComboBoxes; // ComboBox1 .. ComboBox12
    std::array<QLabel*, 12> FieldLabels;   // their labels
    QLabel* Label1;
    QLabel* Label14;
    QPushButton* Button1; // "Open CSV-File"
    QPushButton* Button2; // "Start Import"

    // Loads the file with the separator and prepares the mapping.
    void OpenCsvFile(const QString& path);
    void Button1Click();
    void Button2Click();

private:
    CsvTable table_;
};

extern TIMContacts* IMContacts;

} // namespace zora
