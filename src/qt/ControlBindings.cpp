/*
 * Connects Qt widgets to core control models. Each binder shows the model's state once, then
 * connects the same refresh to the model's changed signal through guarded() with the widget.
 * Changes flow only from model to widget, except for the list box, whose selected row flows back.
 * The lambdas capture widget and model by reference.
 */
#include "qt/ControlBindings.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/Color.h"
#include "toolkit/Controls.h"
#include "toolkit/ListBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>

#include <algorithm>

namespace gui {

void bindProgressBar(QProgressBar& widget, tk::ProgressBar& model) {
    auto show = [&widget, &model] {
        if (model.max() <= model.min()) {
            // An empty range: an empty bar. Qt would show 0..0 as "busy" and
            // animate it for as long as it stays so.
            widget.setRange(0, 1);
            widget.setValue(0);
            return;
        }
        widget.setRange(model.min(), model.max());
        // The position is clamped into the range: min 0, max 100 and position 130 show 100.
        widget.setValue(std::clamp(model.position(), model.min(), model.max()));
    };
    show();
    model.changed.connect(guarded(&widget, show));
}

void bindLabel(QLabel& widget, tk::Label& model) {
    // The widget's palette at bind time is the base of every refresh, so a colour that goes back
    // to black restores the standard colour.
    const QPalette standard = widget.palette();
    auto show = [&widget, &model, standard] {
        widget.setText(toDisplay(model.caption()));
        QPalette palette = standard;
        // Black counts as no colour and leaves the standard text colour.
        if (model.fontColor() != tk::colors::kBlack) {
            palette.setColor(QPalette::WindowText, toQColor(model.fontColor()));
        }
        widget.setPalette(palette);
    };
    show();
    model.changed.connect(guarded(&widget, show));
}

QLabel* boundLabel(QWidget* parent, tk::Label& model) {
    auto* widget = new QLabel(parent);
    bindLabel(*widget, model);
    return widget;
}

void bindListBox(QListWidget& widget, tk::ListBox& model) {
    auto refresh = [&widget, &model] {
        // Signals are blocked while the list is rebuilt, so clearing it and setting the row emit
        // no currentRowChanged back into the model.
        const QSignalBlocker quiet(&widget);
        widget.clear();
        for (const std::string& item : model.items()) {
            widget.addItem(toDisplay(item));
        }
        widget.setCurrentRow(model.itemIndex());
    };
    refresh();
    model.changed.connect(guarded(&widget, refresh));
    // If the model then emits changed, the refresh runs with signals blocked, so the round trip
    // ends there.
    QObject::connect(&widget, &QListWidget::currentRowChanged, &widget,
                     [&model](int row) { model.setItemIndex(row); });
}

void bindEdit(QLineEdit& widget, tk::Edit& model) {
    widget.setReadOnly(true);
    auto show = [&widget, &model] { widget.setText(toDisplay(model.text())); };
    show();
    model.changed.connect(guarded(&widget, show));
}

void bindTabVisible(QTabWidget& tabs, QWidget& page, tk::TabSheet& sheet) {
    auto show = [&tabs, &page, &sheet] {
        // A page that is not in tabs gives -1 and is left alone.
        const int index = tabs.indexOf(&page);
        if (index >= 0) {
            tabs.setTabVisible(index, sheet.tabVisible());
        }
    };
    show();
    sheet.changed.connect(guarded(&tabs, show));
    sheet.frontRequested.connect(guarded(&tabs, [&tabs, &page, show] {
        show(); // a hidden tab cannot be the current one
        tabs.setCurrentWidget(&page);
    }));
}

void bindVisibility(QWidget& widget, tk::Visibility& model) {
    auto show = [&widget, &model] { widget.setVisible(model.visible()); };
    show();
    model.changed.connect(guarded(&widget, show));
}

} // namespace gui
