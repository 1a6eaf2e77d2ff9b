#include "qt/InputBindings.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace gui {

namespace {

void setHint(QWidget& widget, const std::string& hint) {
    const HintParts parts = splitHint(hint);
    widget.setToolTip(parts.toolTip);
    widget.setStatusTip(parts.statusTip);
}

// A widget's text limit in characters for a limit in bytes; typed text
// that is longer in UTF-8 is cut further by the model.
int lengthLimit(std::size_t maxLength) {
    constexpr int kUnlimited = 32767; // QLineEdit's own default
    return maxLength == 0 || maxLength > kUnlimited ? kUnlimited : static_cast<int>(maxLength);
}

// Shows the model's text in an edit box unless it already shows it, so that
// the cursor stays where the user is typing.
void showText(QLineEdit& widget, const std::string& text) {
    if (toCore(widget.text()) != text) {
        widget.setText(toDisplay(text));
    }
}

// Binds an edit line to a text model both ways. Whatever puts text into the
// line reaches the model: typing, pasting, and a program setting it, such as
// an accessibility tool or a form filler. Only the text the model itself has
// the line show is not taken back: that would turn a Latin-1 name into
// UTF-8 without anybody touching it; `following` is set while the binding
// itself changes what the line shows.
template <typename Model>
void bindLine(QLineEdit& line, QObject& context, Model& model,
              const std::shared_ptr<bool>& following) {
    auto show = [&line, &model, following] {
        const bool was = *following;
        *following = true;
        showText(line, model.text());
        *following = was;
    };
    QObject::connect(&line, &QLineEdit::textChanged, &context,
                     [&model, show, following](const QString& text) {
                         if (*following) {
                             return;
                         }
                         // The model may keep less than was put in, and then
                         // perhaps the text it already had: the line shows
                         // what it keeps either way.
                         model.setText(toCore(text));
                         show();
                     });
    model.changed.connect(guarded(&line, show));
    show();
}

// Runs a model's exit event when its box loses the focus to another widget
// (a drop-down box's own list does not count).
class FocusExit final : public QObject {
public:
    FocusExit(QObject* parent, std::function<void()> exit)
        : QObject(parent), m_exit(std::move(exit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_exit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_exit;
};

} // namespace

void bindTextEdit(QLineEdit& widget, tk::Edit& model) {
    auto show = [&widget, &model] {
        widget.setMaxLength(lengthLimit(model.maxLength()));
        widget.setReadOnly(model.readOnly());
        setHint(widget, model.hint());
    };
    show();
    model.changed.connect(guarded(&widget, show));
    bindLine(widget, widget, model, std::make_shared<bool>(false));
    widget.installEventFilter(new FocusExit(&widget, [&model] { model.exit(); }));
}

void bindCheckBox(QCheckBox& widget, tk::CheckBox& model) {
    widget.setText(toDisplay(model.caption()));
    setHint(widget, model.hint());
    auto show = [&widget, &model] {
        widget.setChecked(model.checked());
        widget.setEnabled(model.enabled());
    };
    show();
    model.changed.connect(guarded(&widget, show));
    QObject::connect(&widget, &QCheckBox::toggled, &widget,
                     [&model](bool on) { model.setChecked(on); });
}

void bindComboBox(QComboBox& widget, tk::ComboBox& model) {
    const bool editable = model.style() == tk::ComboBox::Style::DropDown;
    widget.setEditable(editable);
    widget.setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : model.items()) {
        widget.addItem(toDisplay(item));
    }
    setHint(widget, model.hint());
    // The box takes the focus for its edit line; should the line have it of
    // its own, it reports leaving as well (one filter serves both).
    auto* exit = new FocusExit(&widget, [&model] { model.exit(); });
    widget.installEventFilter(exit);
    // Choosing an item puts its text into the edit line, none empties it:
    // the text to show comes after the index.
    auto following = std::make_shared<bool>(false);
    auto show = [&widget, &model, following] {
        if (widget.currentIndex() != model.itemIndex()) {
            *following = true;
            widget.setCurrentIndex(model.itemIndex());
            *following = false;
        }
    };
    show();
    model.changed.connect(guarded(&widget, show));
    // New items replace the old ones; the model then says which is chosen.
    model.itemsChanged.connect(guarded(&widget, [&widget, &model, following, show] {
        *following = true;
        widget.clear();
        for (const std::string& item : model.items()) {
            widget.addItem(toDisplay(item));
        }
        widget.setCurrentIndex(-1);
        *following = false;
        show();
    }));
    if (QLineEdit* line = widget.lineEdit()) {
        line->setMaxLength(lengthLimit(model.maxLength()));
        line->installEventFilter(exit);
        bindLine(*line, widget, model, following);
    }
    QObject::connect(&widget, &QComboBox::activated, &widget,
                     [&model](int index) { model.setItemIndex(index); });
}

void bindRadioGroup(QGroupBox& box, tk::RadioGroup& model) {
    box.setTitle(toDisplay(model.caption()));
    auto* group = new QButtonGroup(&box);
    auto* layout = new QGridLayout(&box);
    const int columns = std::max(1, model.columns());
    const int count = static_cast<int>(model.items().size());
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto* button =
            new QRadioButton(toDisplay(model.items()[static_cast<std::size_t>(i)]), &box);
        group->addButton(button, i);
        // Filled column by column, as a radio group lays out its items.
        layout->addWidget(button, i % rows, i / rows);
    }
    auto show = [group, &model] {
        if (QAbstractButton* on = group->button(model.itemIndex())) {
            on->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    };
    show();
    model.changed.connect(guarded(group, show));
    QObject::connect(group, &QButtonGroup::idClicked, group,
                     [&model](int id) { model.setItemIndex(id); });
}

void bindButton(QAbstractButton& widget, tk::Button& model) {
    widget.setText(toDisplay(model.caption()));
    QObject::connect(&widget, &QAbstractButton::clicked, &widget, [&model] { model.click(); });
}

QLineEdit* boundTextEdit(QWidget* parent, const char* name, tk::Edit& model) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindTextEdit(*widget, model);
    return widget;
}

QCheckBox* boundCheckBox(QWidget* parent, const char* name, tk::CheckBox& model) {
    auto* widget = new QCheckBox(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindCheckBox(*widget, model);
    return widget;
}

QPushButton* boundButton(QWidget* parent, const char* name, tk::Button& model) {
    auto* widget = new QPushButton(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindButton(*widget, model);
    return widget;
}

} // namespace gui
