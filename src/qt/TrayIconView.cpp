/*
 * Shows a core tray-icon model as a system tray icon. The model's hint becomes the tooltip and its
 * visibility the icon's, but only where a tray exists. Its messages pop up as balloons, and a
 * clicked balloon goes back to the model. A double click asks for the window through
 * restoreRequested.
 */
#include "qt/TrayIconView.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/Controls.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace gui {

TrayIconView::TrayIconView(tk::TrayIcon& model, const QIcon& icon, QMenu* menu, QObject* parent)
    : QObject(parent), m_model(model), m_icon(new QSystemTrayIcon(icon, this)) {
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    emit restoreRequested();
                }
            });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, [this] { m_model.messageClick(); });
    m_model.changed.connect(guarded(this, [this] { refresh(); }));
    m_model.messageShown.connect(guarded(this, [this] {
        // A message for a hidden icon is dropped, not kept for later.
        if (m_icon->isVisible()) {
            m_icon->showMessage(toDisplay(m_model.messageTitle()),
                                toDisplay(m_model.messageText()));
        }
    }));
    // Gives the icon the model's present state at once; later refreshes come from the model's
    // changed signal.
    refresh();
}

bool TrayIconView::shown() const {
    return m_icon->isVisible();
}

void TrayIconView::refresh() {
    m_icon->setToolTip(toDisplay(m_model.hint()));
    m_icon->setVisible(m_model.visible() && QSystemTrayIcon::isSystemTrayAvailable());
}

} // namespace gui
