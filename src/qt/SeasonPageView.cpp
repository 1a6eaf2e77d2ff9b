/*
 * Builds the Qt widgets for the season view and binds each one to the matching control of
 * app::TSeasonView, so the core model drives their contents. The constructor sets where war
 * reports are written and how they open. It puts a red problem line above a three-tab widget and
 * calls one builder per tab. Each builder lays out combo boxes, date edits, grids, labels and a
 * chart, handing the model's controls to the binding helpers. Showing and hiding the page tell the
 * season view whether it is on screen.
 */
#include "qt/SeasonPageView.h"

#include "qt/ControlBindings.h"
#include "qt/GridView.h"
#include "qt/Guarded.h"
#include "qt/InputBindings.h"
#include "qt/PaintBoxView.h"
#include "qt/StatusText.h"

#include "app/SeasonView.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace gui {

namespace {

// With AdjustToMinimumContentsLengthWithIcon, the box's width follows this character count rather
// than its longest entry.
constexpr int kComboLetters = 10;
constexpr QSize kLeastSize(560, 440);

QComboBox* comboBox(QWidget* parent, const char* name, const char* accessible,
                    tk::ComboBox& model) {
    auto* box = named(new QComboBox(parent), name);
    box->setAccessibleName(QLatin1String(accessible));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kComboLetters);
    bindComboBox(*box, model);
    return box;
}

// fillColumn is passed unchanged into GridView's options; the callers here give column index 0, 6
// or 7.
GridView* table(QWidget* parent, const char* name, const char* accessible, tk::StringGrid& grid,
                const ImageList& images, int fillColumn) {
    GridView::Options options;
    options.fillColumn = fillColumn;
    auto* view = named(new GridView(grid, images, options, parent), name);
    view->setAccessibleName(QLatin1String(accessible));
    // Four lines of the view's font are the least height, so a splitter cannot squeeze the grid
    // flatter.
    view->setMinimumHeight(view->fontMetrics().height() * 4);
    return view;
}

// Word wrap lets long texts grow downwards instead of widening the page; mouse selection lets the
// user copy the text.
QLabel* wrappedLabel(QWidget* parent, const char* name, tk::Label& model) {
    QLabel* label = boundLabel(parent, model);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A caption before the widget that names it for a screen reader, too (a
// drop-down is read by its value).
void addLabelled(QHBoxLayout* row, const QString& caption, QWidget* widget) {
    // Parented to the widget's own parent, so both live and die together.
    auto* label = new QLabel(caption, widget->parentWidget());
    label->setBuddy(widget);
    row->addWidget(label);
    // Only the widget gets stretch 1, so the caption stays at its natural width.
    row->addWidget(widget, 1);
}

// Shared by all three tabs: small margins and spacing.
QVBoxLayout* tabLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    return layout;
}

} // namespace

SeasonPageView::SeasonPageView(app::TSeasonView& season, const ImageList& images, QWidget* parent)
    : QWidget(parent), m_season(season) {
    // The user's cache (the application's name is the window title, no
    // folder name).
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // With no writable cache location, the report folder is left as the season view has it.
    if (!cache.isEmpty()) {
        // As UTF-16: the path is right on every system, whatever its code page.
        m_season.setReportFolder(std::filesystem::path(
            QDir(cache).filePath(QStringLiteral("skarvell/war-reports")).toStdU16String()));
    }
    // The core hands over a path; converting through UTF-16 keeps non-ASCII names intact on the
    // way to a file URL.
    m_season.onOpenReport = [](const std::filesystem::path& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(path.u16string())));
    };

    // Room for the filter's boxes side by side and for a table, a line and
    // a chart one above the other: below that the window does not go.
    setMinimumSize(kLeastSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The problem line is the first row, above the tabs, and takes no stretch.
    QLabel* problem = wrappedLabel(this, "lblSeasonProblem", m_season.lblProblem);
    problem->setContentsMargins(6, 4, 6, 4);
    QPalette red = problem->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    problem->setPalette(red);
    // Hidden while the caption is empty, so a season without a problem costs no space. It runs
    // once here to match the model's current text and again on each change.
    const auto showProblem = [this, problem] {
        problem->setVisible(!m_season.lblProblem.caption().empty());
    };
    m_season.lblProblem.changed.connect(guarded(problem, showProblem));
    showProblem();
    layout->addWidget(problem);

    // The tabs are added as Wars, Standings, Players, and only the tab widget gets the layout's
    // stretch.
    auto* pages = named(new QTabWidget(this), "SeasonPages");
    pages->addTab(buildWars(images), tr("Wars"));
    pages->addTab(buildStandings(images), tr("Standings"));
    pages->addTab(buildPlayers(images), tr("Players"));
    layout->addWidget(pages, 1);
}

QWidget* SeasonPageView::buildWars(const ImageList& images) {
    auto* page = named(new QWidget(this), "SeasonWarsPage");
    auto* layout = tabLayout(page);

    auto* choices = new QHBoxLayout;
    // Each row pairs a caption with its combo box or edit, bound to the season view's control of
    // the same role.
    addLabelled(choices, tr("Clan"), comboBox(page, "cmbSeasonClan", "Clan", m_season.cmbClan));
    addLabelled(choices, tr("Map"), comboBox(page, "cmbSeasonMap", "Map", m_season.cmbMap));
    layout->addLayout(choices);

    auto* days = new QHBoxLayout;
    // Local factory for the two date edits: a bound text edit with an accessible name, a format
    // placeholder and a clear button.
    const auto day = [page](const char* name, const char* accessible, const char* placeholder,
                            tk::Edit& model) {
        auto* edit = boundTextEdit(page, name, model);
        edit->setAccessibleName(QLatin1String(accessible));
        edit->setPlaceholderText(QLatin1String(placeholder));
        edit->setClearButtonEnabled(true);
        return edit;
    };
    addLabelled(days, tr("From"), day("txtSeasonFrom", "From", "YYYY-MM-DD", m_season.txtFrom));
    addLabelled(days, tr("To"), day("txtSeasonTo", "To", "YYYY-MM-DD", m_season.txtTo));
    layout->addLayout(days);

    // Column index 6 goes to the grid as its fillColumn.
    GridView* wars = table(page, "gridSeasonWars", "Wars", m_season.gridWars, images, 6);
    wars->setToolTip(tr("Double click or Enter opens the war's report"));
    // Both the main Return key and the keypad Enter open the selected war. WidgetShortcut limits
    // them to when the grid has focus, so Enter in a date edit does not open a war.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, wars);
        shortcut->setContext(Qt::WidgetShortcut);
        // The row is read at the moment of the key press, so the war opened is the one selected
        // then.
        connect(shortcut, &QShortcut::activated, this,
                [this] { m_season.openWar(m_season.gridWars.selectedRow()); });
    }
    layout->addWidget(wars, 1);

    auto* bottom = new QHBoxLayout;
    // The status text takes the spare width with stretch 1, pushing the two buttons to the right.
    auto* count = named(new StatusText(page), "lblSeasonWars");
    bindStatusText(*count, m_season.lblWars);
    bottom->addWidget(count, 1);
    bottom->addWidget(boundButton(page, "cmdOpenWar", m_season.cmdOpenWar));
    bottom->addWidget(boundButton(page, "cmdImportWars", m_season.cmdImport));
    layout->addLayout(bottom);
    return page;
}

QWidget* SeasonPageView::buildStandings(const ImageList& images) {
    auto* page = named(new QWidget(this), "SeasonStandingsPage");
    auto* layout = tabLayout(page);
    auto* split = named(new QSplitter(Qt::Vertical, page), "SeasonStandingsSplit");
    // Non-collapsible panes keep the standings table and the head-to-head area from being dragged
    // to zero height.
    split->setChildrenCollapsible(false);
    split->addWidget(
        table(split, "gridSeasonStandings", "Standings", m_season.gridStandings, images, 0));

    auto* meeting = new QWidget(split);
    auto* meetingLayout = new QVBoxLayout(meeting);
    meetingLayout->setContentsMargins(0, 0, 0, 0);
    meetingLayout->setSpacing(4);
    auto* clans = new QHBoxLayout;
    addLabelled(clans, tr("Clan"), comboBox(meeting, "cmbSeasonClanA", "Clan", m_season.cmbClanA));
    addLabelled(clans, tr("Opponent"),
                comboBox(meeting, "cmbSeasonClanB", "Opponent", m_season.cmbClanB));
    meetingLayout->addLayout(clans);
    meetingLayout->addWidget(wrappedLabel(meeting, "lblHeadToHead", m_season.lblHeadToHead));
    auto* tables = new QSplitter(Qt::Horizontal, meeting);
    tables->setChildrenCollapsible(false);
    // Meetings and per-map results sit side by side; the stretch factors below give the second
    // twice the extra width.
    tables->addWidget(
        table(tables, "gridSeasonMeetings", "Meetings", m_season.gridMeetings, images, 0));
    tables->addWidget(table(tables, "gridSeasonMapResults", "Results per map",
                            m_season.gridMapResults, images, 0));
    tables->setStretchFactor(0, 1);
    tables->setStretchFactor(1, 2);
    meetingLayout->addWidget(tables, 1);
    split->addWidget(meeting);
    // Extra height is split 1:2 between the standings table and the head-to-head area below it.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    return page;
}

QWidget* SeasonPageView::buildPlayers(const ImageList& images) {
    auto* page = named(new QWidget(this), "SeasonPlayersPage");
    auto* layout = tabLayout(page);
    auto* split = named(new QSplitter(Qt::Vertical, page), "SeasonPlayersSplit");
    split->setChildrenCollapsible(false);
    // The careers grid gets column index 7 as its fillColumn.
    split->addWidget(table(split, "gridSeasonCareers", "Careers", m_season.gridCareers, images, 7));

    auto* career = new QWidget(split);
    auto* careerLayout = new QVBoxLayout(career);
    careerLayout->setContentsMargins(0, 0, 0, 0);
    careerLayout->setSpacing(4);
    careerLayout->addWidget(wrappedLabel(career, "lblCareer", m_season.lblCareer));
    auto* chart = named(new PaintBoxView(m_season.imgChart, images, career), "imgSeasonChart");
    chart->setAccessibleName(QStringLiteral("Chart"));
    // At least six text lines tall, so the chart keeps room to draw when the splitter is squeezed.
    chart->setMinimumHeight(chart->fontMetrics().height() * 6);
    careerLayout->addWidget(chart, 1);
    split->addWidget(career);
    // Equal stretch: the careers list and the chosen player's career share extra height evenly.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    return page;
}

void SeasonPageView::showEvent(QShowEvent* event) {
    // The base handler runs first, then the season view is told it is on screen.
    QWidget::showEvent(event);
    m_season.setShown(true);
}

void SeasonPageView::hideEvent(QHideEvent* event) {
    // The mirror of showEvent: the season view is told it is no longer shown.
    QWidget::hideEvent(event);
    m_season.setShown(false);
}

} // namespace gui
