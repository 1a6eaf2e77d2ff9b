#pragma once

#include <QWidget>

namespace serverlist {
class FilterBar;
}

namespace gui {

// The filter bar above a server table, bound to its core model: a text box,
// the game type choice, "Hide empty", "Hide full", "Max ping", "469 and
// later only", and the count of the rows shown. Its widgets are named after
// their controls with the given prefix ("servers" gives "serversTxtFilter").
class FilterBarView final : public QWidget {
    Q_OBJECT
public:
    FilterBarView(serverlist::FilterBar& bar, const QString& prefix, QWidget* parent = nullptr);
};

} // namespace gui
