#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace gui {

class GridModel;
class ImageList;

// Draws a grid cell as the style draws a view's item (its background and
// selection, its text on one line, cut with "..." when too long), then its
// image centred in the cell, then hands the cell to the grid's own drawing
// handler (onDrawCell) with a canvas whose brush is the cell's background
// and whose font is black.
//
// The texts are laid out once and kept (at most kKeptTexts of them, enough
// for the cells of a table filling a large screen, about 0.7 KB each): a
// repaint of the rows in view after a filter keystroke draws glyphs laid out
// before instead of shaping every cell's text three times as the style does.
class GridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(const GridModel& model, const ImageList& images, QObject* parent = nullptr);

    static constexpr int kKeptTexts = 512;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The text a cell of width pixels shows (its text margins taken off):
    // on one line, cut with mode when too long.
    [[nodiscard]] QString shownText(const QString& text, const QFont& font, int width,
                                    Qt::TextElideMode mode = Qt::ElideRight) const;
    // The texts laid out and kept.
    [[nodiscard]] int keptTexts() const { return static_cast<int>(m_texts.size()); }

private:
    // The text as drawn in width pixels with font: laid out, cut if needed.
    const QStaticText& laidOutText(const QString& text, const QFont& font, int width,
                                   Qt::TextElideMode mode) const;
    void drawText(QPainter* painter, const QStyleOptionViewItem& opt) const;

    // A text laid out, and as last cut for a width too small for it.
    static constexpr int kNotLaidOut = -2;
    struct Kept {
        QFont font;
        QStaticText whole;
        int cutWidth = kNotLaidOut; // -1: not cut yet
        Qt::TextElideMode cutMode = Qt::ElideNone;
        QStaticText cut;
    };
    mutable QHash<QString, Kept> m_texts;
    const GridModel& m_model;
    const ImageList& m_images;
};

} // namespace gui
