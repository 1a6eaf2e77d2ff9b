#pragma once

#include <QString>
#include <QWidget>

namespace tk {
class Label;
}

namespace gui {

// One line of text that changes often (a count going up with every answer of
// a sweep). Unlike a QLabel, a new text only repaints the line: its size
// never depends on the text, so no layout around it is redone and nothing
// else is repainted. A text too long for the width is cut with "...".
class StatusText final : public QWidget {
    Q_OBJECT
public:
    explicit StatusText(QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The widget shows the label's caption, in its font colour, now and whenever
// it changes.
void bindStatusText(StatusText& widget, tk::Label& model);

} // namespace gui
