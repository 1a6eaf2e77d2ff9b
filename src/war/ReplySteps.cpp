/*
 * Runs the war's steps for one reply in a fixed order, skipping every automatic-war step when
 * autoWar is null.
 */
#include "war/ReplySteps.h"

#include "war/AutoWar.h"
#include "war/War.h"

namespace war {

void followReply(War& war, AutoWar* autoWar) {
    if (autoWar != nullptr) {
        autoWar->noteLevel();
    }
    war.CheckLevelRestart();
    if (autoWar != nullptr) {
        autoWar->checkLevelEnd();
    }
    war.UpdateWar();
    if (autoWar != nullptr) {
        autoWar->checkStart();
    }
}

} // namespace war
