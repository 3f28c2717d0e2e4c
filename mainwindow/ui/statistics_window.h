#pragma once
// The statistics window: a two-column list of counts over the stored mail.

#include <string>
#include <utility>
#include <vector>

#include <QDialog>

class QTreeWidget;

namespace zora {

class TForm16 : public QDialog {
public:
    explicit TForm16(QWidget* parent = nullptr);

    QTreeWidget* ListView1;

    // The rows, label and value (UTF-8), in place of the ones shown.
    void ShowRows(const std::vector<std::pair<std::string, std::string>>& rows);
};

extern TForm16* Form16;

} // namespace zora
