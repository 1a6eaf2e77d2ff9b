// The pages of the main window: the top panel, the server pages on the left,
// the roster and the detail pages on the right.

#include "qt/ActionBinding.h"
#include "qt/ControlBindings.h"
#include "qt/DisplayText.h"
#include "qt/FilterBarView.h"
#include "qt/GridView.h"
#include "qt/InputBindings.h"
#include "qt/MainWindow.h"
#include "qt/MenuBuilder.h"
#include "qt/NewsView.h"
#include "qt/PaintBoxView.h"
#include "qt/StatusText.h"

#include "app/QueryMain.h"
#include "toolkit/Action.h"
#include "toolkit/Color.h"
#include "toolkit/Controls.h"
#include "toolkit/ImageIndex.h"
#include "toolkit/Menu.h"
#include "toolkit/PaintBox.h"
#include "toolkit/StringGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace gui {

namespace {

// Sizes in pixels: the top panel's fixed height, the starting width of the server pages, the
// starting height of the roster, the least size of the detail pages and the size of their tab
// icons.
constexpr int kTopPanelHeight = 35;
constexpr int kServerPagesWidth = 473;
constexpr int kRoosterHeight = 257;
constexpr QSize kDetailPagesMinimum(460, 230);
constexpr int kPageIconSize = 22;
// The server's name in the tables, the player's in the roster: the column
// that takes the width to spare.
constexpr int kNameColumn = 1;

// A label with an object name and no text; its text or pixmap comes from the caller or from a
// binding.
QLabel* namedLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The area a graph is drawn on.
QWidget* graphArea(const char* name, tk::PaintBox& box, const ImageList& images, QWidget* parent) {
    auto* view = new PaintBoxView(box, images, parent);
    view->setObjectName(QLatin1String(name));
    return view;
}

// No margins and no spacing, so a page's children meet edge to edge; callers that want a border
// set margins on the returned layout, as buildCentre and the detail pages do.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

QWidget* MainWindow::buildCentre() {
    auto* centre = new QWidget(this);
    auto* layout = pageLayout(centre);
    layout->addWidget(buildTopPanel());

    auto* split = new QSplitter(Qt::Horizontal, centre);
    split->setObjectName(QStringLiteral("SplitterLeftRight"));
    // Neither side can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(buildServerPages());
    split->addWidget(buildRightPanel());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The server pages start 473 wide and the right panel takes the rest of the form's width: a
    // form 1000 wide gives 473 and 527. The stretch factors send width gained later to the right
    // panel only.
    split->setSizes({kServerPagesWidth, m_main.form.width() - kServerPagesWidth});

    auto* body = new QWidget(centre);
    auto* bodyLayout = pageLayout(body);
    // Only the body gets margins; the top panel above it stays edge to edge.
    bodyLayout->setContentsMargins(4, 2, 4, 2);
    bodyLayout->addWidget(split);
    // Stretch 1: the body takes all the height under the fixed top panel.
    layout->addWidget(body, 1);
    return centre;
}

QWidget* MainWindow::buildTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("toppanel"));
    panel->setFixedHeight(kTopPanelHeight);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);

    layout->addWidget(new QLabel(QStringLiteral("Fire next"), panel));
    auto* progtimer = new QProgressBar(panel);
    progtimer->setObjectName(QStringLiteral("progtimer"));
    progtimer->setTextVisible(false);
    progtimer->setFixedSize(150, 16);
    bindProgressBar(*progtimer, m_main.progtimer);
    layout->addWidget(progtimer);
    layout->addSpacing(24);

    layout->addWidget(new QLabel(QStringLiteral("Query Status"), panel));
    auto* txtLoss = new QLineEdit(panel);
    txtLoss->setObjectName(QStringLiteral("txtLoss"));
    txtLoss->setFixedWidth(90);
    // Tab skips the status field; a click still puts the focus in it.
    txtLoss->setFocusPolicy(Qt::ClickFocus);
    bindEdit(*txtLoss, m_main.txtLoss);
    layout->addWidget(txtLoss);

    // Shown after a status query went unanswered, hidden at the next query.
    auto* imgConn = namedLabel("imgConn", panel);
    imgConn->setPixmap(m_images.pixmap(tk::images::kConnectionLost, 20));
    imgConn->setToolTip(tr("The watched server does not answer"));
    layout->addWidget(imgConn);
    bindVisibility(*imgConn, m_main.imgConn);

    // The stretch keeps the panel's controls to the left.
    layout->addStretch(1);
    return panel;
}

// The page toolbars stay fixed in place, with icons of 16 and their text beside them.
QToolBar* MainWindow::pageToolBar(const char* name) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

QTabWidget* MainWindow::buildServerPages() {
    auto* pages = new QTabWidget(this);
    // As narrow as its pages allow: their filter bars and toolbars keep
    // their words.
    pages->setObjectName(QStringLiteral("ServerPages"));
    pages->setDocumentMode(false);

    auto* news = new NewsView(m_main.wwwviewUrl, pages);
    news->setObjectName(QStringLiteral("wwwview"));
    auto* newsPage = new QWidget(pages);
    newsPage->setObjectName(QStringLiteral("NewsPage"));
    pageLayout(newsPage)->addWidget(news);

    // An older favourites page; its tab is never shown.
    auto* favouritesPage = new QWidget(pages);
    favouritesPage->setObjectName(QStringLiteral("FavouritesPage"));

    QWidget* favsPage = buildFavsPage();
    QWidget* serversPage = buildServersPage();
    QWidget* buddiesPage = buildBuddiesPage();

    // Tabs in order: news, the older favourites page, favourites, servers and buddies; only the
    // older page has no icon.
    pages->addTab(newsPage, m_images.icon(tk::images::kAbout),
                  toDisplay(m_main.NewsPage.caption()));
    pages->addTab(favouritesPage, toDisplay(m_main.FavouritesPage.caption()));
    pages->addTab(favsPage, m_images.pageIcon(PageIcon::Favourites),
                  toDisplay(m_main.FavsPage.caption()));
    pages->addTab(serversPage, m_images.icon(tk::images::kQueryMaster),
                  toDisplay(m_main.ServersPage.caption()));
    pages->addTab(buddiesPage, m_images.icon(tk::images::kSearch),
                  toDisplay(m_main.BuddiesPage.caption()));
    // The news page is the one open at the start.
    pages->setCurrentWidget(newsPage);

    bindTabVisible(*pages, *newsPage, m_main.NewsPage);
    bindTabVisible(*pages, *favouritesPage, m_main.FavouritesPage);
    bindTabVisible(*pages, *favsPage, m_main.FavsPage);
    bindTabVisible(*pages, *serversPage, m_main.ServersPage);
    bindTabVisible(*pages, *buddiesPage, m_main.BuddiesPage);
    return pages;
}

QWidget* MainWindow::buildBuddiesPage() {
    favourites::Buddies& buddies = m_main.buddies;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("BuddiesPage"));
    auto* layout = pageLayout(page);

    auto* bar = pageToolBar("ToolBarBuddies");
    // The name field sits in the toolbar itself, ahead of the add and remove buttons.
    auto* name = new QLineEdit(bar);
    name->setObjectName(QStringLiteral("txtBuddy"));
    name->setPlaceholderText(tr("Name or pattern, such as [SK]*"));
    bindTextEdit(*name, buddies.txtBuddy);
    bar->addWidget(name);
    QAction* add = createBoundAction(buddies.actAddBuddy, m_images, bar);
    QAction* remove = createBoundAction(buddies.actRemoveBuddy, m_images, bar);
    for (QAction* action : {add, remove}) {
        bar->addAction(action);
        // Reachable with Tab, as the other toolbars' buttons are.
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    // Return in the name field adds the buddy, as a click on the add button would.
    connect(name, &QLineEdit::returnPressed, add, &QAction::trigger);
    layout->addWidget(bar);

    GridView::Options options;
    options.model.hideEmptyTail = true;
    // Column 2 of the buddy table takes the spare width here, not kNameColumn.
    options.fillColumn = 2;
    auto* table = new GridView(buddies.buddytable, m_images, options, page);
    table->setObjectName(QStringLiteral("buddytable"));
    layout->addWidget(table, 1);

    auto* alerts = new QCheckBox(page);
    alerts->setObjectName(QStringLiteral("chkBuddyAlerts"));
    bindCheckBox(*alerts, buddies.chkBuddyAlerts);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 4, 6, 4);
    // Stretch 1 gives the alerts box the line's width.
    bottom->addWidget(alerts, 1);
    layout->addLayout(bottom);
    return page;
}

QWidget* MainWindow::buildTablePage(const char* name, tk::Menu& toolBar, tk::StringGrid& grid,
                                    serverlist::FilterBar& filter, const char* gridName,
                                    QMenu* popup) {
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = pageLayout(page);

    // The toolbar's object name comes from the core menu's name.
    QToolBar* bar = pageToolBar(toolBar.name.c_str());
    fillToolBar(*bar, toolBar, m_images);
    // The same pop-up menu serves the toolbar and the grid below it.
    attachMenu(*bar, popup);
    layout->addWidget(bar);
    // The filter bar is given the grid's name.
    layout->addWidget(new FilterBarView(filter, QString::fromLatin1(gridName), page));

    GridView::Options options;
    options.model.hideEmptyTail = true;
    options.fillColumn = kNameColumn;
    // A sweep adds a row per answer, up to twenty a millisecond: new rows
    // show twenty times a second, the first one at once.
    constexpr int kGrowEveryMs = 50;
    options.model.growEveryMs = kGrowEveryMs;
    auto* table = new GridView(grid, m_images, options, page);
    table->setObjectName(QString::fromLatin1(gridName));
    attachMenu(*table, popup);
    layout->addWidget(table, 1);
    return page;
}

QWidget* MainWindow::buildFavsPage() {
    return buildTablePage("FavsPage", m_main.ToolBar2, m_main.favouritestable,
                          m_main.favouritesFilter, "favouritestable", m_popFavourites);
}

QWidget* MainWindow::buildServersPage() {
    QWidget* page = buildTablePage("ServersPage", m_main.ToolBar3, m_main.servertable,
                                   m_main.serversFilter, "servertable", m_popServertable);
    // The page's layout is the QVBoxLayout that pageLayout made, so the cast finds it, and the
    // count line goes under the grid.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 4, 6, 4);
    // The count changes with every answer of a sweep: a QLabel would lay out
    // and repaint the whole page each time.
    auto* count = new StatusText(page);
    count->setObjectName(QStringLiteral("lblNumServers"));
    bindStatusText(*count, m_main.lblNumServers);
    auto* progPing = new QProgressBar(page);
    progPing->setObjectName(QStringLiteral("progPing"));
    progPing->setFixedHeight(16);
    progPing->setTextVisible(false);
    // The count takes the line's width, the bar what a bar needs.
    constexpr int kProgPingWidth = 96;
    progPing->setFixedWidth(kProgPingWidth);
    bindProgressBar(*progPing, m_main.progPing);
    bottom->addWidget(count, 1);
    bottom->addWidget(progPing);
    layout->addLayout(bottom);
    return page;
}

QWidget* MainWindow::buildRightPanel() {
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("panelright"));
    split->setChildrenCollapsible(false);

    GridView::Options options;
    options.model.hideEmptyTail = true;
    options.fillColumn = kNameColumn;
    // The roster sits above the detail pages in a vertical splitter.
    auto* rooster = new GridView(m_main.Rooster, m_images, options, split);
    rooster->setObjectName(QStringLiteral("Rooster"));
    split->addWidget(rooster);
    split->addWidget(buildDetailPages());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The roster starts 257 high and the detail pages take the rest of the form's height: a form
    // 700 high gives 257 and 443. Height gained later goes to the detail pages only.
    split->setSizes({kRoosterHeight, m_main.form.height() - kRoosterHeight});
    return split;
}

QTabWidget* MainWindow::buildDetailPages() {
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("DetailPages"));
    pages->setTabPosition(QTabWidget::East);
    // With the splitter's children not collapsible, the roster cannot be dragged so far that the
    // detail pages go below 460 by 230.
    pages->setMinimumSize(kDetailPagesMinimum);
    pages->setIconSize(QSize(kPageIconSize, kPageIconSize));

    // The server details: the first row in bold, the last column to the right edge, empty rows at
    // the end not shown.
    GridView::Options infoOptions;
    infoOptions.model.boldFirstRow = true;
    infoOptions.model.hideEmptyTail = true;
    infoOptions.stretchLastColumn = true;
    auto* infos = new GridView(m_main.ServerInfos, m_images, infoOptions, pages);
    infos->setObjectName(QStringLiteral("ServerInfos"));
    auto* serverPage = new QWidget(pages);
    serverPage->setObjectName(QStringLiteral("ServerDetailPage"));
    pageLayout(serverPage)->addWidget(infos);

    auto* playerPage = new QWidget(pages);
    playerPage->setObjectName(QStringLiteral("PlayerDetailPage"));
    auto* playerLayout = pageLayout(playerPage);
    playerLayout->setContentsMargins(4, 4, 4, 4);
    playerLayout->addWidget(
        graphArea("imgPlayerStats", m_main.imgPlayerStats, m_images, playerPage));

    QWidget* teamsPage = buildTeamsPage();
    QWidget* warPage = buildWarPage();

    // Ties each tab page to its core sheet and its icon, so the loop below adds all four alike, in
    // this order.
    struct Page {
        QWidget* widget;
        tk::TabSheet& sheet;
        PageIcon icon;
    };
    for (const Page& page : {Page{serverPage, m_main.ServerDetailPage, PageIcon::ServerDetails},
                             Page{playerPage, m_main.PlayerDetailPage, PageIcon::PlayerGraph},
                             Page{teamsPage, m_main.TabSheet1, PageIcon::WarGraph},
                             Page{warPage, m_main.WarPage, PageIcon::War}}) {
        // Icons only; the caption is the tooltip. Tabs on the right are drawn
        // turned a quarter clockwise: the icons are turned back.
        const int index = pages->addTab(page.widget, m_images.pageIcon(page.icon, -1), QString());
        pages->setTabToolTip(index, toDisplay(page.sheet.caption()));
        // Screen readers read the caption, too.
        pages->tabBar()->setAccessibleTabName(index, toDisplay(page.sheet.caption()));
        bindTabVisible(*pages, *page.widget, page.sheet);
    }
    return pages;
}

QWidget* MainWindow::buildTeamsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = pageLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // The team names of the war: both filled, they name red and blue.
    auto* teams = new QHBoxLayout;
    // A bold edit whose text has the team's colour from the settings, read once here.
    const auto teamEdit = [page](const char* name, const char* placeholder, tk::Edit& model,
                                 tk::Color colour) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(QLatin1String(placeholder));
        QFont font = edit->font();
        font.setBold(true);
        edit->setFont(font);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, toQColor(colour));
        edit->setPalette(palette);
        bindTextEdit(*edit, model);
        return edit;
    };
    // Team A at the left, team B at the right, the stretch between them.
    teams->addWidget(teamEdit("txtTeamA", "Team A", m_main.txtTeamA, m_main.settings.TeamA));
    teams->addStretch(1);
    teams->addWidget(teamEdit("txtTeamB", "Team B", m_main.txtTeamB, m_main.settings.TeamB));
    layout->addLayout(teams);
    // The graph takes all the height under the team names.
    layout->addWidget(graphArea("imgStats", m_main.imgStats, m_images, page), 1);
    return page;
}

QWidget* MainWindow::buildWarPage() {
    // The figures, the maps of the night and the buttons need more height
    // than the detail pages have below the roster at the window's first
    // size: the page scrolls rather than squeeze its rows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("WarPage"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the area's width and height; scroll bars show only while the area is
    // smaller than the content's least size.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("WarPageContent"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    // The clock: lime or red digits on black, its caption above it.
    QLabel* clockCaption = namedLabel("lblwar_TimeCaption", page);
    clockCaption->setAlignment(Qt::AlignCenter);
    bindLabel(*clockCaption, m_main.lblwar_TimeCaption);
    layout->addWidget(clockCaption);
    QLabel* clock = namedLabel("lblwar_Time", page);
    clock->setAlignment(Qt::AlignCenter);
    QFont font = clock->font();
    font.setBold(true);
    // Digits 2.4 times the label's font size: a 9-point font gives 21.6-point digits.
    font.setPointSizeF(font.pointSizeF() * 2.4);
    font.setStyleHint(QFont::Monospace);
    clock->setFont(font);
    clock->setFrameShape(QFrame::StyledPanel);
    clock->setFrameShadow(QFrame::Sunken);
    QPalette black = clock->palette();
    black.setColor(QPalette::Window, Qt::black);
    clock->setPalette(black);
    clock->setBackgroundRole(QPalette::Window);
    // Without the filled background the label would not paint the black set in its palette.
    clock->setAutoFillBackground(true);
    // One line of the enlarged digits plus 16 pixels for the sunken frame.
    clock->setMinimumHeight(clock->fontMetrics().height() + 16);
    bindLabel(*clock, m_main.lblwar_Time);
    layout->addWidget(clock);

    // The figures: one row each, red and blue side by side.
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(16);
    figures->setVerticalSpacing(4);
    const auto caption = [page](const QString& text) {
        auto* label = new QLabel(text, page);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    // Row 0 holds the team captions over the value columns 1 and 2; column 0 takes the row
    // captions.
    figures->addWidget(caption(QStringLiteral("Team Red")), 0, 1, Qt::AlignRight);
    figures->addWidget(caption(QStringLiteral("Team Blue")), 0, 2, Qt::AlignRight);
    const QString interpolHint = QStringLiteral(
        "Interpolated frags display the real teamscore after one was kicked off the server");
    struct Row {
        const char* caption;
        const char* redName;
        tk::Label& red;
        const char* blueName;
        tk::Label& blue;
        // Only the interpolated row sets this; its caption and both values get the hint, the other
        // rows an empty tooltip.
        bool interpol = false;
    };
    const Row rows[] = {
        {"Players", "lblwar_rplayer", m_main.lblwar_rplayer, "lblwar_bplayer",
         m_main.lblwar_bplayer},
        {"Frags", "lblwar_rfrags", m_main.lblwar_rfrags, "lblwar_bfrags", m_main.lblwar_bfrags},
        {"Frags interpol", "lblwar_rinterpol", m_main.lblwar_rinterpol, "lblwar_binterpol",
         m_main.lblwar_binterpol, true},
        {"Frags needed", "lblwar_rspread", m_main.lblwar_rspread, "lblwar_bspread",
         m_main.lblwar_bspread},
        {"Avg. Frags", "lblwar_ravgfrags", m_main.lblwar_ravgfrags, "lblwar_bavgfrags",
         m_main.lblwar_bavgfrags},
        {"Avg. Ping", "lblwar_ravgping", m_main.lblwar_ravgping, "lblwar_bavgping",
         m_main.lblwar_bavgping},
    };
    // The figures start on row 1, under the team captions: the six rows fill rows 1 to 6.
    int line = 1;
    for (const Row& row : rows) {
        const QString hint = row.interpol ? interpolHint : QString();
        auto* rowCaption = new QLabel(QLatin1String(row.caption), page);
        rowCaption->setToolTip(hint);
        figures->addWidget(rowCaption, line, 0);
        // The lambda takes line by reference, so both values land on the row being built.
        const auto value = [&](const char* name, tk::Label& model, int column) {
            QLabel* label = namedLabel(name, page);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setToolTip(hint);
            bindLabel(*label, model);
            figures->addWidget(label, line, column);
        };
        value(row.redName, row.red, 1);
        value(row.blueName, row.blue, 2);
        ++line;
    }
    // Captions and both value columns share the width equally.
    figures->setColumnStretch(0, 1);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(2, 1);
    layout->addLayout(figures);

    // The night: the score in maps won and a row per map played.
    QLabel* score = caption(QString());
    score->setObjectName(QStringLiteral("lblwar_Score"));
    score->setAlignment(Qt::AlignCenter);
    bindLabel(*score, m_main.lblwar_Score);
    layout->addWidget(score);
    GridView::Options mapsOptions;
    mapsOptions.stretchLastColumn = true;
    auto* maps = new GridView(m_main.gridWarMaps, m_images, mapsOptions, page);
    maps->setObjectName(QStringLiteral("gridWarMaps"));
    maps->setAccessibleName(QStringLiteral("Maps of the war"));
    // The maps grid keeps at least five text lines of height; below that the page scrolls.
    maps->setMinimumHeight(maps->fontMetrics().height() * 5);
    layout->addWidget(maps, 1);
    layout->addWidget(boundCheckBox(page, "chkAutoWar", m_main.chkAutoWar));

    // The buttons keep their words: recording on a line of its own, the
    // others two by two.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    struct Place {
        tk::Action& action;
        int row;
        int column;
        int span;
    };
    // The recording button spans both columns of row 0, the IRC and graph saving buttons fill row
    // 1 and the two copy buttons row 2.
    for (const Place& place :
         {Place{m_main.actWarRecord, 0, 0, 2}, Place{m_main.actIRC, 1, 0, 1},
          Place{m_main.actGraphsSave, 1, 1, 1}, Place{m_main.actCopyWarReport, 2, 0, 1},
          Place{m_main.actCopyWarReportMarkdown, 2, 1, 1}}) {
        auto* button = new QToolButton(page);
        button->setDefaultAction(createBoundAction(place.action, m_images, button));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        // Expanding width and fixed height: with equal column stretch, each half-row button takes
        // half the width.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(28);
        buttons->addWidget(button, place.row, place.column, 1, place.span);
    }
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);
    layout->addLayout(buttons);
    // Set after the page is filled; from here the page is the scroll area's content.
    scroll->setWidget(page);
    return scroll;
}

} // namespace gui
