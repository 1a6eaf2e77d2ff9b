// The server list's table: blocks made at the first write only, slots never
// written read as empty, copies are deep.

#include "query/Records.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SlotTable, MakesABlockAtTheFirstWriteOnly) {
    auto records = std::make_unique<query::ServerRecords>();
    const query::ServerRecords& seen = *records;
    EXPECT_EQ(records->serverList.blocksMade(), 0U);
    // Reading through the const table makes nothing and gives an empty entry.
    EXPECT_TRUE(seen.serverList[3999].hostname.empty());
    EXPECT_EQ(seen.entry(query::WatchSource::ServerList, 3999)->numplayers, 0);
    EXPECT_EQ(records->serverList.blocksMade(), 0U);
    // A slot reached for writing makes its block, and only that one.
    query::ServerEntry* slot = records->entry(query::WatchSource::ServerList, 130);
    ASSERT_NE(slot, nullptr);
    slot->hostname = "Skarvell Lab";
    EXPECT_EQ(records->serverList.blocksMade(), 1U);
    EXPECT_EQ(seen.serverList[130].hostname.str(), "Skarvell Lab");
    EXPECT_TRUE(seen.serverList[131].hostname.empty());
    EXPECT_TRUE(seen.serverList[3999].hostname.empty()) << "the shared empty entry stays empty";
    EXPECT_EQ(records->entry(query::WatchSource::ServerList, 0), nullptr);
    EXPECT_EQ(records->entry(query::WatchSource::ServerList, query::kServerListSlots), nullptr);
}

TEST(SlotTable, ACopyHasItsOwnBlocks) {
    query::SlotTable<query::ServerEntry, 200> table;
    table[5].hostname = "one";
    query::SlotTable<query::ServerEntry, 200> copy = table;
    copy[5].hostname = "two";
    copy[150].hostname = "three";
    EXPECT_EQ(table[5].hostname.str(), "one");
    EXPECT_EQ(table.blocksMade(), 1U);
    EXPECT_EQ(copy.blocksMade(), 2U);
    table = copy;
    EXPECT_EQ(table[150].hostname.str(), "three");
}

} // namespace
