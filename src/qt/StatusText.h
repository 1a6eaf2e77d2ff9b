#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tk {
class Label;
}

namespace gui {

// One line of text that changes often (a count going up with every answer of
// a sweep). Unlike a QLabel, a new text only repaints the line: its size
// never depends on the text, so no layout around it is redone and nothing
// else is repainted. A text too long for the width is cut with "...", and
// its tooltip then begins with the whole text.
//
// Accessibility tools see a label whose name is the text. A change is
// announced to them at once, and while the text keeps changing (a table
// filling) at most every kAnnounceEveryMs, the latest text last.
class StatusText final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnnounceEveryMs = 500;

    explicit StatusText(QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);
    // What the tooltip says besides the text (the widget's own tooltip is
    // built from it).
    [[nodiscard]] QString hint() const { return m_hint; }
    void setHint(const QString& hint);
    // Whether the text is cut at the present width.
    [[nodiscard]] bool elided() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // A change was announced to accessibility tools.
    void announced(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void announce();
    [[nodiscard]] QRect textArea() const;
    // The tooltip: the whole text while it is cut, then the hint.
    void updateToolTip();

    QString m_text;
    QString m_hint;
    QElapsedTimer m_sinceAnnounced;
    QTimer m_announceLater; // a change waiting for its turn
};

// The widget shows the label's caption, in its font colour, now and whenever
// it changes.
void bindStatusText(StatusText& widget, tk::Label& model);

} // namespace gui
