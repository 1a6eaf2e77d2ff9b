#pragma once

namespace war {

class War;
class AutoWar;

// The steps of a whole reply of the watched server that belong to the war,
// in their one order: the automatic war notes whether the level ended, the
// war checks for a level restart (the map that ended is archived), the
// automatic war may stop a war it started, the war folds the reply, and the
// automatic war may start one. autoWar may be null: the war's steps only.
// Connect it once to the status query's replied signal.
void followReply(War& war, AutoWar* autoWar);

} // namespace war
