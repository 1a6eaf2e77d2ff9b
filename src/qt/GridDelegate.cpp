/*
 * Paints the cells of a GridModel table. Each cell's background comes from the style, then its
 * text is drawn from a cache of laid-out static texts, then its image, then the grid's own drawing
 * handler runs, if it has one. laidOutText keeps one laid-out text per distinct string, with the
 * font it was laid out in and its last elided form. Both paint and shownText read through that
 * cache. Model rows are mapped to grid display rows through the model, so images and handlers
 * address the grid's own rows.
 */
#include "qt/GridDelegate.h"

#include "qt/DisplayText.h"
#include "qt/GridModel.h"
#include "qt/ImageList.h"
#include "qt/PainterCanvas.h"

#include "toolkit/Canvas.h"
#include "toolkit/Color.h"
#include "toolkit/ImageIndex.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace gui {

namespace {

// A cell shows one line: a line break shows as a space.
QString oneLine(QString text) {
    // Both the plain newline and the Unicode line separator are replaced.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

} // namespace

GridDelegate::GridDelegate(const GridModel& model, const ImageList& images, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_images(images) {}

QString GridDelegate::shownText(const QString& text, const QFont& font, int width,
                                Qt::TextElideMode mode) const {
    // Measuring goes through the same cache as drawing, so the text reported is the one paint
    // would draw at that width.
    return laidOutText(oneLine(text), font, width, mode).text();
}

const QStaticText& GridDelegate::laidOutText(const QString& text, const QFont& font, int width,
                                             Qt::TextElideMode mode) const {
    // The whole cache is emptied once it reaches kKeptTexts (512) entries, instead of evicting
    // entries one by one. Texts drawn after that are laid out again.
    if (m_texts.size() >= kKeptTexts) {
        m_texts.clear();
    }
    const auto laidOut = [&font](const QString& shown) {
        QStaticText laid(shown);
        laid.setTextFormat(Qt::PlainText);
        // Preparing with the identity transform and the font lays the glyphs out now, so
        // drawStaticText can reuse them.
        laid.prepare(QTransform(), font);
        return laid;
    };
    // A table with a bold first row draws in two fonts: a text is laid out
    // again when its font changes.
    Kept& kept = m_texts[text];
    if (kept.cutWidth == kNotLaidOut || kept.font != font) {
        kept.font = font;
        kept.whole = laidOut(text);
        // The value -1 marks the cut as stale, so the next request too narrow for the text
        // rebuilds it.
        kept.cutWidth = -1;
    }
    if (kept.whole.size().width() <= width || mode == Qt::ElideNone) {
        return kept.whole;
    }
    // Only the last cut per text is kept. For example, a 120-pixel text asked for at 80 pixels is
    // elided and kept. Asking again at 80 reuses it, and asking at 70 lays it out again.
    if (kept.cutWidth != width || kept.cutMode != mode) {
        kept.cut = laidOut(QFontMetrics(font).elidedText(text, mode, width));
        kept.cutWidth = width;
        kept.cutMode = mode;
    }
    // The reference points into m_texts. It stays valid only until a later call clears or grows
    // the hash, so callers use it at once.
    return kept.cut;
}

void GridDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& opt) const {
    if (opt.text.isEmpty()) {
        return;
    }
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The style's margins for an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0) {
        return;
    }
    const QStaticText& shown =
        laidOutText(oneLine(opt.text), opt.font, area.width(), opt.textElideMode);

    // The colour group comes from the state: Disabled when not enabled, otherwise Inactive when
    // the window is not active, otherwise Normal.
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) == 0 ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) == 0
                                           ? QPalette::Inactive
                                           : QPalette::Normal;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QSize size = shown.size().toSize();
    // alignedRect places the text's laid-out size in the area by the cell's alignment and layout
    // direction. The clip then keeps any overflow inside the area.
    const QRect box = QStyle::alignedRect(opt.direction, opt.displayAlignment, size, area);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(area, Qt::IntersectClip);
    painter->drawStaticText(box.topLeft(), shown);
    painter->restore();
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // initStyleOption fills in the text, font, alignment and background from the model's roles,
    // such as GridModel's bold FontRole and button BackgroundRole.
    initStyleOption(&opt, index);
    // Whole rows are selected: no focus frame around a single cell.
    opt.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The style draws only the item panel, its background and selection. The text is drawn by
    // drawText instead of the style's own item drawing.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    drawText(painter, opt);

    tk::StringGrid& grid = m_model.grid();
    const int col = index.column();
    // The grid is addressed by display row. The model row is shifted by the header row, if there
    // is one.
    const int row = m_model.displayRow(index.row());

    const int image = grid.cellImage(col, row);
    if (image != tk::images::kNone) {
        const QPixmap pixmap = m_images.pixmap(image);
        // The device-independent size keeps a high-DPI pixmap at its logical size when it is
        // centred.
        const QRect box(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
        painter->drawPixmap(
            QStyle::alignedRect(opt.direction, Qt::AlignCenter, box.size(), opt.rect), pixmap);
    }

    if (!grid.onDrawCell) {
        return;
    }
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const bool alternate = (opt.features & QStyleOptionViewItem::Alternate) != 0;
    // Unlike drawText, this group ignores the disabled state.
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    QColor background =
        opt.palette.color(group, alternate ? QPalette::AlternateBase : QPalette::Base);
    // A background from the model replaces the palette's colour, and a selection replaces both.
    if (const QVariant own = index.data(Qt::BackgroundRole); own.canConvert<QBrush>()) {
        background = own.value<QBrush>().color();
    }
    if (selected) {
        background = opt.palette.color(group, QPalette::Highlight);
    }
    PainterCanvas canvas(*painter, m_images);
    canvas.setBrushColor(fromQColor(background));
    canvas.setFontColor(tk::colors::kBlack);
    // The values are left, top, left plus width and top plus height. For example, a cell at (10,
    // 20) of size 50 by 18 gives {10, 20, 60, 38}.
    const tk::Rect rect{opt.rect.left(), opt.rect.top(), opt.rect.left() + opt.rect.width(),
                        opt.rect.top() + opt.rect.height()};
    // A cell counts as fixed when its column is below fixedCols or its row is below fixedRows.
    const tk::CellState state{selected, col < grid.fixedCols() || row < grid.fixedRows()};
    grid.onDrawCell(canvas, col, row, rect, state);
}

} // namespace gui
