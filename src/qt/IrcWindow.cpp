/*
 * Builds the IRC dialog for an irc::Tircform, with each widget bound to one of the form's control
 * models, so the widget follows the model and user input goes back into it. The connection
 * settings sit on top, the history and send line on the left, the channel list with its popup menu
 * and the interval slider on the right, and the status bar at the bottom. The window is a
 * non-modal tool window that stays on top. It appears when the core's form asks for it and is
 * centred only the first time. Closing it runs the form's close query.
 */
#include "qt/IrcWindow.h"

#include "qt/ControlBindings.h"
#include "qt/DisplayText.h"
#include "qt/FormDialog.h"
#include "qt/Guarded.h"
#include "qt/InputBindings.h"
#include "qt/MenuBuilder.h"
#include "qt/StatusBarView.h"

#include "irc/IrcWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace gui {

namespace {

// The history pane: read-only, both scroll bars, no wrapping, a small
// fixed-pitch font; it follows the memo's lines.
QPlainTextEdit* historyPane(QWidget* parent, tk::Memo& memo) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(QStringLiteral("IRCHistory"));
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Once the memo's maximum is reached, the pane drops its oldest lines; a maximum of 0 means no
    // limit to the pane.
    pane->setMaximumBlockCount(static_cast<int>(memo.maxLines()));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    pane->setFont(font);
    // The lines the memo already holds are copied first, and each later line then arrives through
    // the added signal.
    for (const std::string& line : memo.lines()) {
        pane->appendPlainText(toDisplay(line));
    }
    memo.added.connect(
        guarded(pane, [pane](const std::string& line) { pane->appendPlainText(toDisplay(line)); }));
    memo.cleared.connect(guarded(pane, [pane] { pane->clear(); }));
    return pane;
}

// The extra channels: the list follows the model, the user's choice goes
// into it.
QListWidget* channelList(QWidget* parent, tk::ListBox& model) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("nappings"));
    bindListBox(*list, model);
    return list;
}

QSlider* intervalSlider(QWidget* parent, tk::TrackBar& model) {
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setObjectName(QStringLiteral("timeselect"));
    // The value is set before valueChanged is connected, so building the slider writes nothing
    // into the model.
    slider->setRange(model.min(), model.max());
    // The top end is the shortest interval, as the labels say.
    slider->setInvertedAppearance(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(20);
    slider->setValue(model.position());
    slider->setToolTip(
        QStringLiteral("Select an interval between 10 and 60 seconds to report to irc."));
    model.changed.connect(guarded(slider, [slider, &model] {
        // When the values differ, setValue emits valueChanged, which writes the same position back
        // into the model.
        if (slider->value() != model.position()) {
            slider->setValue(model.position());
        }
    }));
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [&model](int value) { model.setPosition(value); });
    return slider;
}

} // namespace

IrcWindow::IrcWindow(irc::Tircform& form, const ImageList& images, QWidget* parent)
    : QDialog(parent), m_form(form) {
    setObjectName(QStringLiteral("ircform"));
    setWindowTitle(toDisplay(form.form.caption()));
    // A tool window that stays above the others, with a title and a close button only.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    // The starting size comes from the core form's width and height.
    resize(form.form.width(), form.form.height());

    auto* connectionBox = new QGridLayout;
    connectionBox->addWidget(boundLabel(this, form.lblIRCHost), 0, 0);
    connectionBox->addWidget(boundTextEdit(this, "txtIRCHost", form.txtIRCHost), 0, 1);
    connectionBox->addWidget(boundLabel(this, form.lblIRCPort), 0, 2);
    QLineEdit* port = boundTextEdit(this, "txtIRCPort", form.txtIRCPort);
    port->setMaximumWidth(60);
    connectionBox->addWidget(port, 0, 3);
    connectionBox->addWidget(boundButton(this, "cmdConnect", form.cmdConnect), 0, 4);
    connectionBox->addWidget(boundLabel(this, form.lblChannel), 1, 0);
    connectionBox->addWidget(boundTextEdit(this, "txtChannel", form.txtChannel), 1, 1);
    connectionBox->addWidget(boundLabel(this, form.lblNick), 1, 2);
    connectionBox->addWidget(boundTextEdit(this, "txtNick", form.txtNick), 1, 3);
    connectionBox->addWidget(boundButton(this, "cmdChangeNick", form.cmdChangeNick), 1, 4);
    auto* tls = new QHBoxLayout;
    tls->addWidget(boundCheckBox(this, "chkUseTLS", form.chkUseTLS));
    tls->addWidget(boundCheckBox(this, "chkAcceptCertificate", form.chkAcceptCertificate));
    QLabel* certificate = boundLabel(this, form.lblCertificate);
    certificate->setObjectName(QStringLiteral("lblCertificate"));
    // Lets the user select the certificate text with the mouse, for copying.
    certificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The certificate label takes the row's spare width after the two check boxes.
    tls->addWidget(certificate, 1);
    // The TLS row spans all five columns of the grid's third row.
    connectionBox->addLayout(tls, 2, 0, 1, 5);
    // The host and nick columns share the extra width, and the labels and buttons keep their own.
    connectionBox->setColumnStretch(1, 1);
    connectionBox->setColumnStretch(3, 1);

    auto* sendBox = new QHBoxLayout;
    QLineEdit* send = boundTextEdit(this, "txtSend", form.txtSend);
    QPushButton* sendButton = boundButton(this, "cmdSend", form.cmdSend);
    // Pressing Return in the send line clicks the send button, which runs cmdSend's click handler.
    connect(send, &QLineEdit::returnPressed, sendButton, &QPushButton::click);
    sendBox->addWidget(send, 1);
    sendBox->addWidget(sendButton);

    auto* left = new QVBoxLayout;
    left->addWidget(historyPane(this, form.IRCHistory), 1);
    left->addLayout(sendBox);

    QListWidget* channels = channelList(this, form.nappings);
    QMenu* popup = buildMenu(*form.popnaps, images, this);
    channels->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so it is mapped from the viewport to place the
    // menu under the cursor.
    connect(channels, &QWidget::customContextMenuRequested, popup,
            [channels, popup](QPoint at) { popup->popup(channels->viewport()->mapToGlobal(at)); });
    auto* interval = new QVBoxLayout;
    interval->addWidget(boundLabel(this, form.lblTimeTop), 0, Qt::AlignHCenter);
    interval->addWidget(intervalSlider(this, form.timeselect), 1, Qt::AlignHCenter);
    interval->addWidget(boundLabel(this, form.lblTimeBottom), 0, Qt::AlignHCenter);
    auto* channelsAndInterval = new QHBoxLayout;
    auto* right = new QVBoxLayout;
    right->addWidget(channels, 1);
    right->addWidget(boundCheckBox(this, "allowNaps", form.allowNaps));
    channelsAndInterval->addLayout(right, 1);
    channelsAndInterval->addLayout(interval);

    auto* middle = new QHBoxLayout;
    // The history side gets three parts of the spare width to the channel side's two.
    middle->addLayout(left, 3);
    middle->addLayout(channelsAndInterval, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(connectionBox);
    layout->addLayout(middle, 1);
    auto* status = new StatusBarView(form.statusbar, images, this);
    status->setObjectName(QStringLiteral("statusbar"));
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    // With no bottom margin, the status bar sits on the window's lower edge.
    layout->setContentsMargins(6, 6, 6, 0);

    // The core asks for the window through showRequested; the dialog never shows itself when
    // built.
    form.form.showRequested.connect(guarded(this, [this] { showFromCore(); }));
}

void IrcWindow::showFromCore() {
    // Only the first showing centres the window; later showings keep the place the user left it.
    if (!m_placed) {
        centreOnScreen(*this);
        m_placed = true;
    }
    show();
    // Raising and activating brings an already visible window to the front as well.
    raise();
    activateWindow();
}

void IrcWindow::closeEvent(QCloseEvent* event) {
    // Always allowed: the window is hidden, its channels and counters stay.
    m_form.FormCloseQuery();
    event->accept();
}

} // namespace gui
