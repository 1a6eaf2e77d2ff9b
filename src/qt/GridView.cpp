#include "qt/GridView.h"

#include "qt/GridDelegate.h"
#include "qt/Guarded.h"

#include "toolkit/ImageIndex.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace gui {

namespace {

constexpr int kMinimumColumnWidth = 8;

// The header's style with a sort arrow that points the way the rows run:
// down while the largest come first. QHeaderView hands the styles "SortUp"
// for a descending order, and they draw that as an arrow pointing up.
class SortArrowStyle final : public QProxyStyle {
public:
    explicit SortArrowStyle(QObject* parent) : QProxyStyle(QApplication::style()->name()) {
        setParent(parent);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != PE_IndicatorHeaderArrow || header == nullptr ||
            header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool descending = header->sortIndicator == QStyleOptionHeader::SortUp;
        const QStyleOption arrow(*option);
        QProxyStyle::drawPrimitive(descending ? PE_IndicatorArrowDown : PE_IndicatorArrowUp, &arrow,
                                   painter, widget);
    }
};

} // namespace

GridView::GridView(tk::StringGrid& grid, const ImageList& images, Options options, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_model(new GridModel(grid, options.model, this)),
      m_stretchLast(options.stretchLastColumn), m_fillColumn(options.fillColumn),
      m_refit(new QTimer(this)) {
    // Rows that change while a table fills (an answer a millisecond) fit
    // the widths at most this often.
    constexpr int kRefitEveryMs = 100;
    m_refit->setSingleShot(true);
    m_refit->setInterval(kRefitEveryMs);
    connect(m_refit, &QTimer::timeout, this, [this] {
        if (fitting()) {
            applyWidths();
        }
    });
    setModel(m_model);
    setItemDelegate(new GridDelegate(*m_model, images, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Alternate rows in the info-background colour, the others in the window
    // colour.
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, pal.color(QPalette::ToolTipBase));
    setPalette(pal);

    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(fontMetrics().height() + 2);
    rows->setDefaultSectionSize(fontMetrics().height() + 5);

    QHeaderView* cols = horizontalHeader();
    cols->setStyle(new SortArrowStyle(cols));
    cols->setVisible(m_model->headerRows() > 0);
    cols->setMinimumSectionSize(kMinimumColumnWidth);
    cols->setSectionsClickable(false);
    cols->setHighlightSections(false);
    cols->setSectionResizeMode(QHeaderView::Interactive);
    cols->setStretchLastSection(m_stretchLast);
    cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(cols, &QHeaderView::sectionResized, this,
            [this](int col, int, int newSize) { userResized(col, newSize); });
    connect(cols, &QHeaderView::sectionDoubleClicked, this,
            [this](int col) { m_grid.doubleClick(col, 0); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        m_grid.doubleClick(index.column(), m_model->displayRow(index.row()));
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { userMoved(current); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_following = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applySortIndicator();
        applyWidths();
        applyHiddenRows(0, m_model->rowCount() - 1);
        applySelection();
        m_following = false;
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation, int first, int last) {
                for (int col = first; col <= last; ++col) {
                    applyWidth(col);
                }
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                applyHiddenRows(first, last);
                applySelection();
                refitLater();
            });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        applySelection();
        refitLater();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { refitLater(); });

    m_grid.widthChanged.connect(guarded(this, [this](int col) {
        // While the widths are fitted, one width moves the fill column too.
        if (col < 0 || fitting()) {
            applyWidths();
        } else {
            applyWidth(col);
        }
    }));
    // A filter shows other rows: their texts may need other widths.
    m_grid.rowHiddenChanged.connect(guarded(this, [this](int) { refitLater(); }));
    m_grid.selectionChanged.connect(guarded(this, [this] { applySelection(); }));
    // A filter hides or shows rows one by one: only those rows change, the
    // rest of the table is not laid out again.
    m_grid.rowHiddenChanged.connect(guarded(this, [this](int row) {
        holdHeaderUpdates();
        const int r = m_model->modelRow(row);
        applyHiddenRows(r, r);
    }));

    applyWidths();
    applyHiddenRows(0, m_model->rowCount() - 1);
    applySelection();
}

void GridView::applyWidth(int col) {
    if (col < 0 || col >= m_model->columnCount()) {
        return;
    }
    if (fitting() && m_fillColumn >= 0) {
        // One width moves the fill column.
        applyWidths();
        return;
    }
    if (m_stretchLast && col == m_model->columnCount() - 1) {
        return;
    }
    const bool was = m_following;
    m_following = true;
    horizontalHeader()->resizeSection(col, shownWidths()[static_cast<std::size_t>(col)]);
    m_following = was;
}

void GridView::refitLater() {
    if (fitting() && m_fillColumn >= 0 && !m_refit->isActive()) {
        m_refit->start();
    }
}

bool GridView::fitting() const {
    return !m_grid.userWidths();
}

int GridView::headerTextWidth(int col) const {
    const QHeaderView* header = horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.state |= QStyle::State_Horizontal;
    opt.orientation = Qt::Horizontal;
    opt.section = col;
    opt.text = m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    opt.fontMetrics = header->fontMetrics();
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header)
        .width();
}

int GridView::contentWidth(int col) const {
    // The rows in view, and at most kSampleRows of them: a table of 4000
    // rows is not measured whole at every change.
    constexpr int kSampleRows = 64;
    const QFontMetrics metrics = fontMetrics();
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
                       (showGrid() ? 1 : 0);
    int width = 0;
    int sampled = 0;
    for (int r = std::max(rowAt(0), 0); r < m_model->rowCount() && sampled < kSampleRows; ++r) {
        if (isRowHidden(r)) {
            continue;
        }
        ++sampled;
        const QString text = m_model->data(m_model->index(r, col), Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            width = std::max(width, metrics.horizontalAdvance(text) + margin);
        }
        if (m_grid.cellImage(col, m_model->displayRow(r)) != tk::images::kNone) {
            constexpr int kImageRoom = 20;
            width = std::max(width, kImageRoom + margin);
        }
    }
    return width;
}

std::vector<int> GridView::shownWidths() const {
    const int count = m_model->columnCount();
    const QHeaderView* header = horizontalHeader();
    const bool fit = fitting();
    std::vector<int> widths(static_cast<std::size_t>(std::max(count, 0)));
    for (int c = 0; c < count; ++c) {
        int width = m_grid.colWidth(c);
        if (m_model->headerRows() > 0) {
            // The sort arrow takes room from the label: the sorted column is
            // at least as wide as its text beside the arrow, so "Frags" is
            // not cut to "Frag". Widths not yet the user's cut no header at
            // all, and the columns beside the fill column give it what their
            // texts do not need. The grid keeps the width it was given.
            const bool sorted =
                header->isSortIndicatorShown() && header->sortIndicatorSection() == c;
            if (fit && m_fillColumn >= 0 && c != m_fillColumn && c >= m_grid.fixedCols()) {
                width = std::min(width, contentWidth(c));
            }
            if (sorted) {
                width = std::max(width, header->sectionSizeHint(c));
            } else if (fit) {
                width = std::max(width, headerTextWidth(c));
            }
        }
        widths[static_cast<std::size_t>(c)] = width;
    }
    if (fit && m_fillColumn >= 0 && m_fillColumn < count) {
        int others = 0;
        for (int c = 0; c < count; ++c) {
            others += c == m_fillColumn ? 0 : widths[static_cast<std::size_t>(c)];
        }
        int& fill = widths[static_cast<std::size_t>(m_fillColumn)];
        fill = std::max(fill, viewport()->width() - others);
    }
    return widths;
}

void GridView::applyWidths() {
    const std::vector<int> widths = shownWidths();
    const bool was = m_following;
    m_following = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!(m_stretchLast && c == m_model->columnCount() - 1)) {
            horizontalHeader()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
        }
    }
    m_following = was;
}

void GridView::userResized(int col, int newSize) {
    if (m_following) {
        return;
    }
    const int last = m_model->columnCount() - 1;
    if (m_stretchLast && col == last) {
        return; // its width follows the view, not the user
    }
    if (fitting()) {
        // The first width the user sets makes all of them his, as he sees
        // them now.
        std::vector<int> shown;
        for (int c = 0; c <= last; ++c) {
            shown.push_back(horizontalHeader()->sectionSize(c));
        }
        for (int c = 0; c <= last; ++c) {
            if (!(m_stretchLast && c == last)) {
                m_grid.setColWidth(c, shown[static_cast<std::size_t>(c)]);
            }
        }
        m_grid.setUserWidths(true);
    }
    m_grid.setColWidth(col, newSize);
}

void GridView::focusInEvent(QFocusEvent* event) {
    // A view without a current row makes its first row current when it gets
    // the focus (back from a closed menu, after a sort): that is no choice
    // of the user's, and must not watch that server.
    const bool was = m_following;
    m_following = true;
    QTableView::focusInEvent(event);
    m_following = was;
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (fitting() && m_fillColumn >= 0) {
        applyWidths();
    }
}

void GridView::applySelection() {
    const bool was = m_following;
    m_following = true;
    const int row = m_model->modelRow(m_grid.selectedRow());
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex current = selectionModel()->currentIndex();
        const int col = current.isValid() ? current.column() : 0;
        selectionModel()->setCurrentIndex(m_model->index(row, col),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    } else {
        selectionModel()->clearSelection();
    }
    m_following = was;
}

void GridView::applyHiddenRows(int first, int last) {
    const bool was = m_following;
    m_following = true;
    last = std::min(last, m_model->rowCount() - 1);
    for (int r = std::max(first, 0); r <= last; ++r) {
        const bool hidden = m_grid.rowHidden(m_model->displayRow(r));
        if (hidden != isRowHidden(r)) {
            setRowHidden(r, hidden);
        }
    }
    m_following = was;
}

void GridView::holdHeaderUpdates() {
    // A header that updates itself works out where every row starts for each
    // row hidden or shown: hiding a thousand rows would take a thousand
    // passes over the table. Held until the event loop's next pass, the rows
    // are placed once.
    QHeaderView* rows = verticalHeader();
    if (!rows->updatesEnabled()) {
        return;
    }
    rows->setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] {
        verticalHeader()->setUpdatesEnabled(true);
        updateGeometries();
        viewport()->update();
    });
}

void GridView::applySortIndicator() {
    const int col = m_grid.sortColumn();
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(col >= 0);
    if (col >= 0) {
        header->setSortIndicator(col,
                                 m_grid.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void GridView::userMoved(const QModelIndex& current) {
    if (m_following || m_model->changingShape() || !current.isValid()) {
        return;
    }
    m_grid.select(current.column(), m_model->displayRow(current.row()));
}

} // namespace gui
