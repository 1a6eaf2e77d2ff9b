#include "qt/StatusText.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/Color.h"
#include "toolkit/Controls.h"

#include <QPainter>
#include <QPalette>

namespace gui {

namespace {
constexpr int kMargin = 2;
constexpr int kMinimumWidth = 40;
} // namespace

StatusText::StatusText(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    update();
}

QSize StatusText::sizeHint() const {
    return {kMinimumWidth, fontMetrics().height() + 2 * kMargin};
}

QSize StatusText::minimumSizeHint() const {
    return sizeHint();
}

void StatusText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(kMargin, 0, -kMargin, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, area.width()));
}

void bindStatusText(StatusText& widget, tk::Label& model) {
    const QPalette standard = widget.palette();
    auto show = [&widget, &model, standard] {
        QPalette palette = standard;
        if (model.fontColor() != tk::colors::kBlack) {
            palette.setColor(QPalette::WindowText, toQColor(model.fontColor()));
        }
        if (palette != widget.palette()) {
            widget.setPalette(palette);
        }
        widget.setText(toDisplay(model.caption()));
    };
    show();
    model.changed.connect(guarded(&widget, show));
}

} // namespace gui
