/*
 * Builds the program's icons from drawing routines, so that no image files are needed. Each image
 * index gets an icon whose engine draws the picture when a size is first asked for. The drawing is
 * made on a 16-unit square, scaled to that size and optionally turned by quarter turns, and each
 * size and disabled state drawn is kept. Indexes with a standard meaning prefer the desktop
 * theme's icon and fall back to the drawn one. The constructor fills every slot and the
 * application icon, while pageIcon builds a fresh icon on each call.
 */
#include "qt/ImageList.h"

#include "toolkit/ImageIndex.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace gui {

namespace {

// The build stops if the core's image count changes, so a new index cannot slip past the loop and
// the theme names below.
static_assert(tk::images::kCount == 23, "the image list covers every index");

// The sizes the drawings are offered at: menus, toolbars, tabs, the tray,
// the window manager.
constexpr std::array kSizes{16, 20, 24, 32, 48, 64};

// An icon drawn at the size it is asked for, when it is first asked for:
// of six sizes a window uses one or two, and drawing every icon at all six
// up front kept 0.8 MB of pixmaps no one looked at. Each size and mode drawn
// is kept.
class DrawnIconEngine final : public QIconEngine {
public:
    DrawnIconEngine(std::function<void(QPainter&)> paint, int quarterTurns)
        : m_paint(std::move(paint)), m_quarterTurns(quarterTurns) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // With a device ratio of 2, a 16x16 rect asks for a 32x32 pixmap; marking the ratio then
        // paints it back at 16 logical pixels.
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The pixmap is square, sized by the smaller side and never below 1: a 24x32 request draws
        // at 24.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // Only disabled is told apart, so the active and selected modes share the normal pixmap.
        const auto key = std::make_pair(side, mode == QIcon::Disabled);
        if (const auto kept = m_kept.find(key); kept != m_kept.end()) {
            return kept->second;
        }
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Turns about the centre before scaling: with side 32 and one quarter turn, the picture
        // turns 90 degrees clockwise and is then drawn at twice the 16-unit size.
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(90.0 * m_quarterTurns);
        painter.translate(-side / 2.0, -side / 2.0);
        painter.scale(side / 16.0, side / 16.0);
        m_paint(painter);
        // The painter must let go of the pixmap before the style reads it or it is stored.
        painter.end();
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        // Every distinct side asked for adds one entry per state, and the entries stay for the
        // engine's life.
        m_kept.emplace(key, pixmap);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

    // The copy shares the drawing routine but starts with an empty store.
    QIconEngine* clone() const override { return new DrawnIconEngine(m_paint, m_quarterTurns); }

private:
    std::function<void(QPainter&)> m_paint;
    int m_quarterTurns;
    std::map<std::pair<int, bool>, QPixmap> m_kept;
};

QIcon drawn(std::function<void(QPainter&)> paint, int quarterTurns = 0) {
    // The QIcon owns the engine from here on.
    return QIcon(new DrawnIconEngine(std::move(paint), quarterTurns));
}

// Standard meanings the desktop theme may know an icon for.
const char* themeName(int index) {
    namespace img = tk::images;
    // Only these twelve indexes have a theme name; the rest return null and show only the drawn
    // picture.
    switch (index) {
    case img::kPreferences:
        return "preferences-system";
    case img::kAbout:
        return "help-about";
    case img::kOpen:
        return "document-open";
    case img::kSave:
        return "document-save";
    case img::kSearch:
        return "edit-find";
    case img::kStop:
        return "process-stop";
    case img::kRefreshAll:
        return "view-refresh";
    case img::kClipboard:
        return "edit-paste";
    case img::kQuit:
        return "application-exit";
    case img::kHelp:
        return "help-contents";
    case img::kExport:
        return "document-export";
    case img::kImport:
        return "document-import";
    default:
        return nullptr;
    }
}

} // namespace

ImageList::ImageList() {
    for (int i = 0; i < static_cast<int>(m_icons.size()); ++i) {
        // The index is captured by value, so each icon draws its own image.
        QIcon own = drawn([i](QPainter& p) { paintImage(p, i); });
        const char* name = themeName(i);
        m_icons[static_cast<std::size_t>(i)] =
            name ? QIcon::fromTheme(QLatin1String(name), own) : own;
    }
    // The application icon is always the drawn one, with no theme lookup.
    m_appIcon = drawn([](QPainter& p) { paintAppIcon(p); });
}

QIcon ImageList::icon(int index) const {
    // An index out of range gives a null icon, and pixmap() then gives a null pixmap.
    if (index < 0 || index >= static_cast<int>(m_icons.size())) {
        return {};
    }
    return m_icons[static_cast<std::size_t>(index)];
}

QPixmap ImageList::pixmap(int index, int size) const {
    return icon(index).pixmap(size, size);
}

QIcon ImageList::pageIcon(PageIcon page, int quarterTurns) const {
    return drawn([page](QPainter& p) { paintPageIcon(p, page); }, quarterTurns);
}

} // namespace gui
