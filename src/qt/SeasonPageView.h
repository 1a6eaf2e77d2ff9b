#pragma once

#include <QWidget>

namespace app {
class TSeasonView;
}

namespace gui {

class ImageList;

// The Season page: three pages of its own, "Wars" (the
// filter, the list of wars, "Open report" and "Import wars"), "Standings"
// (the clans' table, the head-to-head of two clans with their meetings, and
// the first clan's results per map) and "Players" (the careers, the chosen
// player's career and the chart), over a line that says why the season
// cannot be read when it cannot. Shown, it has the season read; a war's
// report opens in the desktop's browser.
class SeasonPageView final : public QWidget {
    Q_OBJECT
public:
    SeasonPageView(app::TSeasonView& season, const ImageList& images, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildWars(const ImageList& images);
    QWidget* buildStandings(const ImageList& images);
    QWidget* buildPlayers(const ImageList& images);

    app::TSeasonView& m_season;
};

} // namespace gui
