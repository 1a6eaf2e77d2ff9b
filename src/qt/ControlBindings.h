#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace tk {
class Edit;
class Label;
class ListBox;
class ProgressBar;
class TabSheet;
class Visibility;
} // namespace tk

namespace gui {

// Widgets that follow the small control models of the core: each shows the
// model's state now and whenever it changes.

void bindProgressBar(QProgressBar& widget, tk::ProgressBar& model);
void bindLabel(QLabel& widget, tk::Label& model);
// A new label of the parent, bound to the model.
[[nodiscard]] QLabel* boundLabel(QWidget* parent, tk::Label& model);
// A read-only edit box showing the model's text.
void bindEdit(QLineEdit& widget, tk::Edit& model);
// The tab of page `page` of `tabs` is shown while the sheet's tab is visible,
// and becomes the current one when the sheet is brought to the front.
void bindTabVisible(QTabWidget& tabs, QWidget& page, tk::TabSheet& sheet);
void bindVisibility(QWidget& widget, tk::Visibility& model);
// The list shows the model's items and selection; the user's choice of a
// row goes into the model.
void bindListBox(QListWidget& widget, tk::ListBox& model);

// The widget, named after the control it shows (tests and accessibility
// tools find it by that name).
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace gui
