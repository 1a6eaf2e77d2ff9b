#pragma once

#include <QComboBox>

namespace gui {

// A drop-down list that accessibility tools know by its accessible name
// ("Game type") and whose value is the entry chosen. A plain QComboBox is
// named by its current entry on Linux's accessibility bus, so a screen reader
// reads "All game types" and never says what the box is for.
class NamedComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

} // namespace gui
