#pragma once
// The message list's header: a caption wider than its column ends in an
// ellipsis instead of being cut off, whatever the style draws.

#include <QHeaderView>

namespace zora {

class ElidingHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ElidingHeader(QWidget* parent = nullptr);

    // The caption of the section as its width shows it.
    QString ShownCaption(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString Elided(const QStyleOptionHeader& option, int width) const;
};

} // namespace zora
