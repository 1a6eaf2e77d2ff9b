/*
 * Gives every NamedComboBox its own accessibility interface. The constructor installs a factory
 * once per process, and Qt asks that factory for an interface when a tool looks at the box. The
 * interface reports the combo-box role, a value from the edit text or the current entry, the list
 * view and, while editable, the line edit as children, and two actions that open or close the
 * list.
 */
#include "qt/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace gui {

namespace {

// What accessibility tools see: a combo box named by its accessible name,
// its entry as the value, the list of entries as its child, and the actions
// that open the list.
class NamedComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    [[nodiscard]] QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            // An editable box reports what is typed, which need not be one of the entries.
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        }
        // Without an accessible name the current entry stands in as the name.
        if (t == QAccessible::Name && box()->accessibleName().isEmpty()) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] int childCount() const override { return box()->isEditable() ? 2 : 1; }

    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable()) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }

    // Mirrors child(): the view is 0, the line edit is 1 only while the box is editable, and
    // anything else is -1.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == box()->view()) {
            return 0;
        }
        if (box()->isEditable() && child->object() == box()->lineEdit()) {
            return 1;
        }
        return -1;
    }

    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
        return nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        // Both actions toggle, so pressing while the list is open closes it.
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    // The class name must match exactly and qobject_cast must succeed; otherwise nullptr leaves
    // the object to other factories.
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className())) {
        if (auto* box = qobject_cast<NamedComboBox*>(object)) {
            return new NamedComboBoxAccessible(box);
        }
    }
    return nullptr;
}

} // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    // A function-local static is initialised once, so the factory is installed on the first
    // construction only.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

} // namespace gui
