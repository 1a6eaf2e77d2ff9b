/*
 * Builds the preferences dialog for the core's app::TfrmPref. Seven page builders each lay out
 * widgets tied to the core's edit, combo, check box, button and label models, and the constructor
 * puts the pages into tabs in the order of pref.pages(). The widgets hold no settings of their
 * own: the bind functions connect each one to its model, and ColourPreview repaints from the
 * colour models whenever they change. Switching tabs or showing the dialog calls show() on the
 * core's sheet for the page in view. Save accepts the dialog only when the core's CheckBeforeSave
 * agrees, and Cancel rejects it.
 */
#include "qt/PreferencesWindow.h"

#include "qt/ControlBindings.h"
#include "qt/DisplayText.h"
#include "qt/FormDialog.h"
#include "qt/Guarded.h"
#include "qt/InputBindings.h"

#include "app/PreferencesDialog.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>
#include <vector>

namespace gui {

namespace {

// Each of these four helpers makes one widget under parent, gives it the object name passed in and
// ties it to its core model with the matching bind function.
QLineEdit* edit(QWidget* parent, const char* name, tk::Edit& model) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindTextEdit(*widget, model);
    return widget;
}

QComboBox* combo(QWidget* parent, const char* name, tk::ComboBox& model) {
    auto* widget = new QComboBox(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindComboBox(*widget, model);
    return widget;
}

QCheckBox* check(QWidget* parent, const char* name, tk::CheckBox& model) {
    auto* widget = new QCheckBox(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindCheckBox(*widget, model);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, tk::Button& model) {
    auto* widget = new QPushButton(parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindButton(*widget, model);
    return widget;
}

// A row of widgets, left-aligned.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    // The stretch after the widgets takes the spare width, so they keep their preferred sizes at
    // the left.
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return layout;
}

// The preview of the graph colours: the graph area, a grid line, two axis
// labels and a short line of each team's graph.
class ColourPreview final : public QWidget {
public:
    // All drawing in paintEvent lies inside this fixed size: x reaches at most 150, and y runs
    // from 8 to 82 at a height of 90.
    ColourPreview(app::TfrmPref& pref, QWidget* parent) : QWidget(parent), m_pref(pref) {
        setObjectName(QStringLiteral("gfx_preview"));
        setFixedSize(180, 90);
        // Any change to the four shapes or the two labels schedules a repaint through update();
        // the colours are read again at paint time.
        auto repaint = guarded(this, [this] { update(); });
        for (tk::Shape* shape :
             {&pref.gfx_background, &pref.gfx_line, &pref.gfx_red, &pref.gfx_blue}) {
            shape->changed.connect(repaint);
        }
        pref.gfx_label1.changed.connect(repaint);
        pref.gfx_label2.changed.connect(repaint);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Painted back to front: the background, then the grid line at x 30 from y 8 to height
        // minus 8 (8 to 82 here), then the labels at baselines 24 and 60, then the red and blue
        // lines, 2 pixels wide, from x 40 to 150 at y 30 and 55.
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(m_pref.gfx_background.brushColor()));
        painter.setPen(QPen(toQColor(m_pref.gfx_line.penColor()), 1));
        painter.drawLine(30, 8, 30, height() - 8);
        painter.setPen(toQColor(m_pref.gfx_label1.fontColor()));
        painter.drawText(6, 24, toDisplay(m_pref.gfx_label1.caption()));
        painter.setPen(toQColor(m_pref.gfx_label2.fontColor()));
        painter.drawText(6, 60, toDisplay(m_pref.gfx_label2.caption()));
        painter.setPen(QPen(toQColor(m_pref.gfx_red.penColor()), 2));
        painter.drawLine(40, 30, 150, 30);
        painter.setPen(QPen(toQColor(m_pref.gfx_blue.penColor()), 2));
        painter.drawLine(40, 55, 150, 55);
    }

private:
    // A reference, so pref must outlive the preview.
    app::TfrmPref& m_pref;
};

QWidget* queryingPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    QLabel* intro = boundLabel(page, p.lblQuerying);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // The columns are label, field and unit; the ports row spans columns 1 and 2 with the begin
    // field, the dash and the end field.
    auto* grid = new QGridLayout;
    grid->addWidget(boundLabel(page, p.lblQueryInterval), 0, 0);
    grid->addWidget(combo(page, "pref_QueryInterval", p.pref_QueryInterval), 0, 1);
    grid->addWidget(boundLabel(page, p.lblQueryIntervalUnit), 0, 2);
    grid->addWidget(boundLabel(page, p.lblQueryTimeout), 1, 0);
    grid->addWidget(edit(page, "pref_QueryTimeout", p.pref_QueryTimeout), 1, 1);
    grid->addWidget(boundLabel(page, p.lblQueryTimeoutUnit), 1, 2);
    grid->addWidget(boundLabel(page, p.lblMaxTimeout), 2, 0);
    grid->addWidget(combo(page, "pref_MaxTimeout", p.pref_MaxTimeout), 2, 1);
    grid->addWidget(boundLabel(page, p.lblMaxTimeoutUnit), 2, 2);
    grid->addWidget(boundLabel(page, p.lblPorts), 3, 0);
    grid->addLayout(
        row({edit(page, "pref_PortsBegin", p.pref_PortsBegin), boundLabel(page, p.lblPortsDash),
             edit(page, "txtPortsEnd", p.txtPortsEnd)}),
        3, 1, 1, 2);
    // Column 3 is empty and takes the spare width, keeping the first three columns at their
    // natural widths.
    grid->setColumnStretch(3, 1);

    // The extra-info check boxes sit two by two in their own group to the right of the grid.
    auto* extra = new QGroupBox(toDisplay(p.grpExtraInfo.caption()), page);
    auto* extraLayout = new QGridLayout(extra);
    extraLayout->addWidget(check(extra, "pref_bQryHealth", p.pref_bQryHealth), 0, 0);
    extraLayout->addWidget(check(extra, "pref_bQryWeapon", p.pref_bQryWeapon), 0, 1);
    extraLayout->addWidget(check(extra, "pref_bQrySpree", p.pref_bQrySpree), 1, 0);
    extraLayout->addWidget(check(extra, "pref_bQryInventory", p.pref_bQryInventory), 1, 1);

    auto* top = new QHBoxLayout;
    // The grid gets stretch 1 and the group 0, so extra width goes to the grid while the group
    // stays at the top.
    top->addLayout(grid, 1);
    top->addWidget(extra, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(check(page, "pref_qryFavsOnStartup", p.pref_qryFavsOnStartup));
    layout->addLayout(row({check(page, "pref_AutoPingFavs", p.pref_AutoPingFavs),
                           edit(page, "pref_AutoPingFavsInterval", p.pref_AutoPingFavsInterval),
                           boundLabel(page, p.lblAutoPingFavsUnit)}));
    layout->addWidget(check(page, "pref_AutoUpdateHost", p.pref_AutoUpdateHost));
    layout->addStretch(1);
    return page;
}

QWidget* masterPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    // No title or buttons are added here; bindRadioGroup ties the group box to its model.
    auto* radio = new QGroupBox(page);
    radio->setObjectName(QStringLiteral("pref_qryMasterOnStartup"));
    bindRadioGroup(*radio, p.pref_qryMasterOnStartup);
    layout->addWidget(radio);
    auto* grid = new QGridLayout;
    grid->addWidget(boundLabel(page, p.lblPingInterval), 0, 0);
    grid->addLayout(row({edit(page, "pref_PingInterval", p.pref_PingInterval),
                         boundLabel(page, p.lblPingIntervalUnit)}),
                    0, 1);
    grid->addWidget(boundLabel(page, p.lblMasterserverURI), 1, 0);
    grid->addWidget(edit(page, "pref_MasterserverURI", p.pref_MasterserverURI), 1, 1);
    layout->addLayout(grid);
    layout->addWidget(boundLabel(page, p.lblMasterservers));
    auto* masters = new QListWidget(page);
    masters->setObjectName(QStringLiteral("pref_Masterservers"));
    bindListBox(*masters, p.pref_Masterservers);
    // The move-up, move-down and remove buttons stand in a column beside the list, pushed to its
    // top by the stretch.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button(page, "cmdMasterUp", p.cmdMasterUp));
    buttons->addWidget(button(page, "cmdMasterDown", p.cmdMasterDown));
    buttons->addWidget(button(page, "cmdRemoveMaster", p.cmdRemoveMaster));
    buttons->addStretch(1);
    auto* list = new QHBoxLayout;
    // The list gets stretch 1 in its row, so it takes the width the buttons leave.
    list->addWidget(masters, 1);
    list->addLayout(buttons);
    layout->addLayout(list, 1);
    layout->addLayout(row({edit(page, "txtNewMaster", p.txtNewMaster),
                           button(page, "cmdAddMaster", p.cmdAddMaster)}));
    layout->addStretch(1);
    return page;
}

QWidget* gamePage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(boundLabel(page, p.lblUTPath));
    layout->addWidget(edit(page, "pref_UTPath", p.pref_UTPath));
    layout->addSpacing(12);
    layout->addWidget(boundLabel(page, p.lblUTINIBackup));
    layout->addWidget(check(page, "pref_UTINIBackup", p.pref_UTINIBackup));
    layout->addStretch(1);
    return page;
}

QWidget* statisticsPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(boundLabel(page, p.lblColours));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button(page, "cmd_colBackground", p.cmd_colBackground));
    buttons->addWidget(button(page, "cmd_colred", p.cmd_colred));
    buttons->addWidget(button(page, "cmd_colblue", p.cmd_colblue));
    buttons->addWidget(button(page, "cmd_colGrid", p.cmd_colGrid));
    buttons->addWidget(button(page, "cmd_colFont", p.cmd_colFont));
    buttons->addStretch(1);
    auto* both = new QHBoxLayout;
    // The preview keeps its fixed size at the top left, and the colour buttons follow it to the
    // right.
    both->addWidget(new ColourPreview(p, page), 0, Qt::AlignTop);
    both->addLayout(buttons);
    both->addStretch(1);
    layout->addLayout(both);
    layout->addStretch(1);
    return page;
}

QWidget* miscellaneousPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(check(page, "pref_DoHTTP", p.pref_DoHTTP));
    layout->addWidget(check(page, "pref_usePlayerColor", p.pref_usePlayerColor));
    layout->addStretch(1);
    return page;
}

QWidget* webServerPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(toDisplay(p.grpAutoSave.caption()), page);
    auto* grid = new QGridLayout(group);
    // The auto-save check box, its interval and its unit share row 0 across both columns; the
    // width and height fields share row 2.
    grid->addLayout(row({check(group, "pref_AutoSaveStats", p.pref_AutoSaveStats),
                         combo(group, "pref_SaveStatsInterval", p.pref_SaveStatsInterval),
                         boundLabel(group, p.lblSaveStatsIntervalUnit)}),
                    0, 0, 1, 2);
    grid->addWidget(boundLabel(group, p.lblStatsSaveDir), 1, 0);
    grid->addWidget(edit(group, "pref_StatsSaveDir", p.pref_StatsSaveDir), 1, 1);
    grid->addLayout(
        row({boundLabel(group, p.lblStatsWidth), edit(group, "pref_StatsWidth", p.pref_StatsWidth),
             boundLabel(group, p.lblStatsHeight),
             edit(group, "pref_StatsHeight", p.pref_StatsHeight)}),
        2, 0, 1, 2);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

// The Discord webhook on the IRC page: the address shows as a password.
QGroupBox* discordGroup(app::TfrmPref& p, QWidget* page) {
    auto* group = new QGroupBox(toDisplay(p.grpDiscord.caption()), page);
    auto* grid = new QGridLayout(group);
    grid->addWidget(boundLabel(group, p.lblDiscordWebhook), 0, 0);
    QLineEdit* webhook = edit(group, "pref_DiscordWebhook", p.pref_DiscordWebhook);
    // Password echo only hides the text on screen; the line edit still holds and reports the full
    // address.
    webhook->setEchoMode(QLineEdit::Password);
    grid->addWidget(webhook, 0, 1);
    grid->addWidget(boundLabel(group, p.lblDiscordInterval), 1, 0);
    QLineEdit* interval = edit(group, "pref_DiscordInterval", p.pref_DiscordInterval);
    // The interval field is capped at 60 pixels so that the word-wrapped unit label beside it gets
    // the rest of the row.
    interval->setMaximumWidth(60);
    QLabel* unit = boundLabel(group, p.lblDiscordIntervalUnit);
    unit->setWordWrap(true);
    grid->addLayout(row({interval, unit}), 1, 1);
    QLabel* note = boundLabel(group, p.lblDiscordNote);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 2);
    return group;
}

QWidget* ircPage(app::TfrmPref& p, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->addWidget(boundLabel(page, p.lblIRCServer), 0, 0);
    grid->addWidget(edit(page, "pref_IRCServer", p.pref_IRCServer), 0, 1);
    // Column 2 holds example and note labels beside the fields of rows 0, 1 and 3.
    grid->addWidget(boundLabel(page, p.lblIRCServerExample), 0, 2);
    grid->addWidget(boundLabel(page, p.lblIRCPort), 1, 0);
    grid->addWidget(edit(page, "pref_IRCPort", p.pref_IRCPort), 1, 1);
    grid->addWidget(boundLabel(page, p.lblIRCPortNote), 1, 2);
    grid->addWidget(boundLabel(page, p.lblIRCChannel), 2, 0);
    grid->addWidget(edit(page, "pref_IRCChannel", p.pref_IRCChannel), 2, 1);
    grid->addWidget(boundLabel(page, p.lblIRCNick), 3, 0);
    grid->addWidget(edit(page, "pref_IRCNick", p.pref_IRCNick), 3, 1);
    grid->addWidget(boundLabel(page, p.lblIRCNickNote), 3, 2);
    // Check boxes sit in column 1, under the fields, with no label in column 0.
    grid->addWidget(check(page, "pref_IRCUseTLS", p.pref_IRCUseTLS), 4, 1);
    grid->addWidget(boundLabel(page, p.lblIRCSaslAccount), 5, 0);
    grid->addWidget(edit(page, "pref_IRCSaslAccount", p.pref_IRCSaslAccount), 5, 1);
    grid->addWidget(boundLabel(page, p.lblIRCSaslPassword), 6, 0);
    QLineEdit* password = edit(page, "pref_IRCSaslPassword", p.pref_IRCSaslPassword);
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 6, 1);
    grid->addWidget(check(page, "pref_IRCSaslWithoutTls", p.pref_IRCSaslWithoutTls), 7, 1);
    layout->addLayout(grid);
    QLabel* note = boundLabel(page, p.lblIRCSaslNote);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(check(page, "pref_IRCQuery", p.pref_IRCQuery));
    // The webhook settings come as their own group box at the foot of this page.
    layout->addWidget(discordGroup(p, page));
    layout->addStretch(1);
    return page;
}

} // namespace

PreferencesWindow::PreferencesWindow(app::TfrmPref& pref, QWidget* parent)
    : QDialog(parent), m_pref(pref), m_pages(new QTabWidget(this)) {
    // m_pages was created with the dialog as parent before the body runs, so the lambdas below may
    // use it.
    setObjectName(QStringLiteral("frmPref"));
    setWindowTitle(toDisplay(pref.form.caption()));
    resize(pref.form.width(), pref.form.height());
    m_pages->setObjectName(QStringLiteral("PrefPages"));
    // Seven pages fit on one line of tabs at the dialog's width only in
    // part: scroll buttons stand in for several lines of tabs.
    m_pages->setUsesScrollButtons(true);

    using PageBuilder = QWidget* (*)(app::TfrmPref&, QWidget*);
    // The builders' order must match the order of pref.pages(), because tab i shows page i of the
    // core. The loop stops at the shorter of the two, so a sheet without a builder, or a builder
    // without a sheet, gets no tab.
    const PageBuilder builders[] = {queryingPage,      masterPage,    gamePage, statisticsPage,
                                    miscellaneousPage, webServerPage, ircPage};
    const std::vector<tk::TabSheet*> sheets = pref.pages();
    for (std::size_t i = 0; i < sheets.size() && i < std::size(builders); ++i) {
        QWidget* page = builders[i](pref, m_pages);
        m_pages->addTab(page, toDisplay(sheets[i]->caption()));
        bindTabVisible(*m_pages, *page, *sheets[i]);
    }
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // pages() is read again at each change; an index of -1, sent when no tab is current, or an
        // index beyond the sheets is ignored.
        const std::vector<tk::TabSheet*> sheets = m_pref.pages();
        if (index >= 0 && index < static_cast<int>(sheets.size())) {
            sheets[static_cast<std::size_t>(index)]->show();
        }
    });

    QPushButton* save = button(this, "cmd_PrefClose", pref.cmd_PrefClose);
    QPushButton* discard = button(this, "cmd_PrefCancel", pref.cmd_PrefCancel);
    save->setDefault(true);
    // Saving (a click, or Enter in any box) runs the checks of the boxes
    // first; settings that cannot be saved keep the dialog open.
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_pref.CheckBeforeSave()) {
            accept();
        }
    });
    connect(discard, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(discard);
    auto* layout = new QVBoxLayout(this);
    // The tabs take all spare height; the buttons stay at the bottom right behind a stretch.
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

void PreferencesWindow::showEvent(QShowEvent* event) {
    centreOnScreen(*this);
    QDialog::showEvent(event);
    // The page in view comes into view again with the dialog.
    const std::vector<tk::TabSheet*> sheets = m_pref.pages();
    // currentChanged is not emitted when the dialog reopens on the same tab, so the sheet is shown
    // here as well, with the same bounds check.
    const int index = m_pages->currentIndex();
    if (index >= 0 && index < static_cast<int>(sheets.size())) {
        sheets[static_cast<std::size_t>(index)]->show();
    }
}

} // namespace gui
