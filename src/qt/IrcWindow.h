#pragma once

#include <QDialog>

namespace irc {
class Tircform;
}

namespace gui {

class ImageList;

// The "IRC War reporting" window around the core's Tircform: the
// connection boxes, the history pane, the send box, the extra channels with
// their pop-up menu, the report interval and the status bar. A tool window
// that stays on top, shown without being modal; closing it hides it.
class IrcWindow final : public QDialog {
    Q_OBJECT
public:
    IrcWindow(irc::Tircform& form, const ImageList& images, QWidget* parent = nullptr);

    // Escape closes the window like its close button: the bot says goodbye.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showFromCore();

    irc::Tircform& m_form;
    bool m_placed = false;
};

} // namespace gui
