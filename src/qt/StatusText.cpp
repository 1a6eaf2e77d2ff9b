/*
 * Draws one line of status text, elided on the right when it does not fit, and keeps it readable
 * to accessibility tools. When the text is cut, the full text goes into the tooltip together with
 * the hint, refreshed on text, hint and size changes. Changes are announced as NameChanged events
 * no more often than every kAnnounceEveryMs. The first goes out at once; later ones wait on a
 * single-shot timer that carries whatever text is latest when it fires. bindStatusText feeds a
 * tk::Label's caption, hint and colour into the widget.
 */
#include "qt/StatusText.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/Color.h"
#include "toolkit/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPalette>
#include <QStringList>

namespace gui {

namespace {
constexpr int kMargin = 2;
constexpr int kMinimumWidth = 40;

// What accessibility tools see: a label reading the text.
class StatusTextAccessible final : public QAccessibleWidget {
public:
    explicit StatusTextAccessible(StatusText* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        // An explicit accessible name wins; otherwise the name is the current text, which the
        // NameChanged announcements prompt readers to fetch.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const StatusText*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    // Only StatusText objects get this interface; returning null leaves every other class to Qt's
    // other factories.
    if (className == QLatin1String(StatusText::staticMetaObject.className())) {
        if (auto* widget = qobject_cast<StatusText*>(object)) {
            return new StatusTextAccessible(widget);
        }
    }
    return nullptr;
}

} // namespace

StatusText::StatusText(QWidget* parent) : QWidget(parent) {
    // A function-local static runs the install once per process, however many StatusText widgets
    // are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_announceLater.setSingleShot(true);
    connect(&m_announceLater, &QTimer::timeout, this, [this] { announce(); });
}

void StatusText::setText(const QString& text) {
    // Same text: no repaint, no tooltip work and no announcement.
    if (text == m_text) {
        return;
    }
    m_text = text;
    update();
    updateToolTip();
    if (m_announceLater.isActive()) {
        return; // the latest text goes out with the change already waiting
    }
    // A clock that was never started counts as a full interval, so the first change is announced
    // at once. Otherwise a change 300 ms after the last announcement waits kAnnounceEveryMs minus
    // 300 ms.
    const qint64 since = m_sinceAnnounced.isValid() ? m_sinceAnnounced.elapsed() : kAnnounceEveryMs;
    if (since >= kAnnounceEveryMs) {
        announce();
    } else {
        m_announceLater.start(static_cast<int>(kAnnounceEveryMs - since));
    }
}

void StatusText::setHint(const QString& hint) {
    if (hint == m_hint) {
        return;
    }
    m_hint = hint;
    updateToolTip();
}

QRect StatusText::textArea() const {
    return contentsRect().adjusted(kMargin, 0, -kMargin, 0);
}

bool StatusText::elided() const {
    // True when the text is wider than the area between the margins, which is exactly when
    // paintEvent elides it.
    return fontMetrics().horizontalAdvance(m_text) > textArea().width();
}

void StatusText::updateToolTip() {
    QStringList parts;
    if (elided()) {
        parts << m_text;
    }
    if (!m_hint.isEmpty()) {
        parts << m_hint;
    }
    const QString tip = parts.join(QLatin1Char('\n'));
    // setToolTip is called only on a real change.
    if (tip != toolTip()) {
        setToolTip(tip);
    }
}

void StatusText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

void StatusText::announce() {
    // Restarts the interval clock that setText measures against.
    m_sinceAnnounced.start();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    emit announced(m_text);
}

QSize StatusText::sizeHint() const {
    // The height is one text line plus top and bottom margins; the width of 40 is only a floor, as
    // the horizontal policy expands.
    return {kMinimumWidth, fontMetrics().height() + 2 * kMargin};
}

QSize StatusText::minimumSizeHint() const {
    return sizeHint();
}

void StatusText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = textArea();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, area.width()));
}

void bindStatusText(StatusText& widget, tk::Label& model) {
    const QPalette standard = widget.palette();
    auto show = [&widget, &model, standard] {
        QPalette palette = standard;
        // Black counts as no colour of its own: the palette captured at binding time is kept, so
        // the theme's text colour shows.
        if (model.fontColor() != tk::colors::kBlack) {
            palette.setColor(QPalette::WindowText, toQColor(model.fontColor()));
        }
        // setPalette is called only when the palette differs, sparing a needless palette change.
        if (palette != widget.palette()) {
            widget.setPalette(palette);
        }
        widget.setText(toDisplay(model.caption()));
        widget.setHint(toDisplay(model.hint()));
    };
    // Runs once now for the current state, then again on each model change.
    show();
    model.changed.connect(guarded(&widget, show));
}

} // namespace gui
