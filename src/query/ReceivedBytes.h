#pragma once

#include "query/Records.h"
#include "toolkit/Controls.h"

#include <cstddef>

namespace query {

// Bytes that arrived on any socket: added to the records' total, which status
// panel 2 shows.
void countReceived(ServerRecords& records, tk::StatusBar& statusBar, std::size_t bytes);
// Status panel 2 shows the records' total.
void showReceived(const ServerRecords& records, tk::StatusBar& statusBar);

} // namespace query
