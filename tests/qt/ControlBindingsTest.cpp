// Widgets that follow the core's small control models.

#include "qt/ControlBindings.h"
#include "qt/StatusText.h"

#include "toolkit/Controls.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Counts the layout requests a widget receives.
struct LayoutRequests : QObject {
    // Counts LayoutRequest events only; returning false lets every event through unchanged.
    int count = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }
};

TEST(ControlBindings, AStatusTextFollowsItsLabelWithoutLayingOutItsSurroundings) {
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* text = new gui::StatusText(&page);
    layout->addWidget(text, 1);
    layout->addWidget(new QProgressBar(&page), 1);
    tk::Label model{"No servers found yet"};
    gui::bindStatusText(*text, model);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(text->text(), QStringLiteral("No servers found yet"));
    // The size hint taken after the first text; a longer text must not change it.
    const QSize size = text->sizeHint();

    // Installed after the first show and processEvents, so the initial layout is not counted.
    LayoutRequests requests;
    page.installEventFilter(&requests);
    model.setCaption("Servers: 3999 of 4000 and a long tail of words");
    model.setFontColor(tk::colors::kRed);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->text(), QStringLiteral("Servers: 3999 of 4000 and a long tail of words"));
    // kRed is expected to map to pure red in the label's text color.
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(text->sizeHint(), size);
    EXPECT_EQ(requests.count, 0) << "a new text lays out the page around it";
}

TEST(ControlBindings, AStatusTextIsALabelToScreenReadersAndAnnouncesAFewChangesASecond) {
    gui::StatusText text;
    QStringList announced;
    QObject::connect(&text, &gui::StatusText::announced,
                     [&announced](const QString& name) { announced << name; });
    QElapsedTimer moment;
    moment.start();
    tk::Label model{"No servers found yet"};
    gui::bindStatusText(text, model);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&text);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("No servers found yet"));

    // A sweep fills the table: a hundred counts in a moment.
    for (int i = 1; i <= 100; ++i) {
        model.setCaption("Servers: " + std::to_string(i));
    }
    // How long the filling took decides which rule on announcement counts applies below.
    const qint64 filling = moment.elapsed();
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Servers: 100"));
    // The first at once; the latest once its turn comes, and no more.
    QElapsedTimer deadline;
    deadline.start();
    // Runs events until the latest caption has been announced, giving up after 5 s.
    while ((announced.isEmpty() || announced.last() != QStringLiteral("Servers: 100")) &&
           deadline.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // If all changes fit in one interval, only the first caption and the last are announced.
    // Otherwise the count is bounded by one per interval plus those two; a filling three intervals
    // long allows at most 5.
    if (filling < gui::StatusText::kAnnounceEveryMs) {
        EXPECT_EQ(announced, (QStringList{QStringLiteral("No servers found yet"),
                                          QStringLiteral("Servers: 100")}));
    } else {
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_EQ(announced.last(), QStringLiteral("Servers: 100"));
        EXPECT_LE(announced.size(), 2 + filling / gui::StatusText::kAnnounceEveryMs);
    }
}

TEST(ControlBindings, AProgressBarWithAnEmptyRangeShowsEmptyAndIsNotBusy) {
    tk::ProgressBar model;
    model.setMax(10);
    model.setPosition(4);
    QProgressBar widget;
    gui::bindProgressBar(widget, model);
    EXPECT_EQ(widget.minimum(), 0);
    EXPECT_EQ(widget.maximum(), 10);
    EXPECT_EQ(widget.value(), 4);

    struct Case {
        const char* what;
        int min, max, position;
    };
    // Each case is a range with no room in it: 0..0, or a maximum below the minimum.
    const Case emptyRanges[] = {
        {"0..0 (a query interval of 0)", 0, 0, 0},
        {"0..0 with a position", 0, 0, 5},
        {"a maximum below the minimum", 5, 2, 3},
    };
    for (const Case& c : emptyRanges) {
        SCOPED_TRACE(c.what);
        model.setMin(c.min);
        model.setMax(c.max);
        model.setPosition(c.position);
        // Qt shows a range of 0..0 as a busy indicator and keeps animating it.
        EXPECT_LT(widget.minimum(), widget.maximum());
        EXPECT_EQ(widget.value(), widget.minimum());
    }

    model.setMin(0);
    model.setMax(20);
    // A position beyond the maximum shows as full: the value is clamped to 20.
    model.setPosition(25);
    EXPECT_EQ(widget.maximum(), 20);
    EXPECT_EQ(widget.value(), 20);
}

} // namespace
