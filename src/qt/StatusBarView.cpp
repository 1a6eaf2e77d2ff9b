/*
 * Shows the core's tk::StatusBar as a QStatusBar with one child widget per panel: a QLabel for a
 * text panel, or a DrawnPanel whose painting the core does through onDrawPanel. The constructor
 * creates the panels once, in the model's order and with its widths. refresh() then runs on every
 * model change and on each hint. It pushes texts into the labels, widens labels that no longer fit
 * and repaints the drawn panels. A non-empty hint overrides the text of panel 0.
 */
#include "qt/StatusBarView.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"
#include "qt/PainterCanvas.h"

#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace gui {

namespace {

// A panel drawn by the core.
class DrawnPanel final : public QWidget {
public:
    DrawnPanel(tk::StatusBar& bar, int index, const ImageList& images, QWidget* parent)
        : QWidget(parent), m_bar(bar), m_index(index), m_images(images) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // With no draw handler, the panel paints nothing over its background.
        if (!m_bar.onDrawPanel) {
            return;
        }
        QPainter painter(this);
        PainterCanvas canvas(painter, m_images);
        // Defaults come from the widget's palette, so a core that draws text without setting
        // colours matches the theme.
        canvas.setBrushColor(fromQColor(palette().color(QPalette::Window)));
        canvas.setFontColor(fromQColor(palette().color(QPalette::WindowText)));
        // The rectangle is in panel coordinates, starting at 0,0.
        m_bar.onDrawPanel(canvas, m_index, tk::Rect{0, 0, width(), height()});
    }

private:
    tk::StatusBar& m_bar;
    int m_index;
    const ImageList& m_images;
};

QLabel* textPanel(const tk::StatusBar::Panel& panel, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(
        (panel.align == tk::StatusBar::Align::Right ? Qt::AlignRight : Qt::AlignLeft) |
        Qt::AlignVCenter);
    // Only bevelled panels get a frame; the sunken shadow shows only when there is one.
    label->setFrameShape(panel.bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    // Plain text: a core text containing < or & is shown literally, never as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StatusBarView::StatusBarView(tk::StatusBar& bar, const ImageList& images, QWidget* parent)
    : QStatusBar(parent), m_bar(bar) {
    setObjectName(QStringLiteral("StatusBar"));
    const int count = m_bar.panelCount();
    for (int i = 0; i < count; ++i) {
        const tk::StatusBar::Panel& panel = m_bar.panel(i);
        QWidget* widget = panel.ownerDrawn
                              ? static_cast<QWidget*>(new DrawnPanel(bar, i, images, this))
                              : textPanel(panel, this);
        widget->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel gets a minimum width and stretch 1, so it takes the leftover room; every
        // other panel is fixed at the model's width.
        const bool last = i == count - 1;
        if (last) {
            widget->setMinimumWidth(panel.width);
        } else {
            widget->setFixedWidth(panel.width);
        }
        addWidget(widget, last ? 1 : 0);
        m_panels.push_back(widget);
    }
    m_bar.changed.connect(guarded(this, [this] { refresh(); }));
    // Refreshes once now, so the labels show the model's texts before the first change.
    refresh();
}

void StatusBarView::showHint(const QString& hint) {
    m_hint = hint;
    refresh();
}

void StatusBarView::refresh() {
    for (int i = 0; i < static_cast<int>(m_panels.size()); ++i) {
        QWidget* widget = m_panels[static_cast<std::size_t>(i)];
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = toDisplay(m_bar.panel(i).text);
            // A non-empty hint replaces panel 0's own text; clearing the hint brings that text
            // back on the same pass.
            label->setText(i == 0 && !m_hint.isEmpty() ? m_hint : text);
            // A panel of the program's own texts ("Bytes received:", the
            // byte count) is never narrower than its text; panel 0 shows
            // passing hints and keeps its width.
            const tk::StatusBar::Panel& panel = m_bar.panel(i);
            // Panels only grow. With a model width of 80 and a text needing 120, the label becomes
            // 120 wide. A later, shorter text leaves it at 120, because the minimum already covers
            // it.
            const int needed = std::max(panel.width, label->sizeHint().width());
            const bool last = i == static_cast<int>(m_panels.size()) - 1;
            if (i > 0 && label->minimumWidth() < needed) {
                if (last) {
                    label->setMinimumWidth(needed);
                } else {
                    label->setFixedWidth(needed);
                }
            }
        } else {
            // Drawn, and read out: its text says what it shows.
            widget->setAccessibleName(toDisplay(m_bar.panel(i).text));
            // Repaints, so onDrawPanel draws the new state.
            widget->update();
        }
    }
}

} // namespace gui
