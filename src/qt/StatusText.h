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
// else is repainted. A text too long for the width is cut with "...".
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

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // A change was announced to accessibility tools.
    void announced(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announce();

    QString m_text;
    QElapsedTimer m_sinceAnnounced;
    QTimer m_announceLater; // a change waiting for its turn
};

// The widget shows the label's caption, in its font colour, now and whenever
// it changes.
void bindStatusText(StatusText& widget, tk::Label& model);

} // namespace gui
