/*
 * Adds each batch of received bytes to the shared records' running total and then copies that
 * total into status panel 2.
 */
#include "query/ReceivedBytes.h"

#include "toolkit/Number.h"

namespace query {

namespace {
constexpr int kStatusPanelBytes = 2;
} // namespace

void countReceived(ServerRecords& records, tk::StatusBar& statusBar, std::size_t bytes) {
    records.totalBytes += static_cast<std::int64_t>(bytes);
    showReceived(records, statusBar);
}

void showReceived(const ServerRecords& records, tk::StatusBar& statusBar) {
    // A status bar with fewer than three panels is left alone.
    if (statusBar.panelCount() > kStatusPanelBytes) {
        statusBar.setPanelText(kStatusPanelBytes, tk::intText(records.totalBytes));
    }
}

} // namespace query
