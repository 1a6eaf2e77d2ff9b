#pragma once

#include "Match.h"
#include "ServerOptions.h"

#include <string>
#include <vector>

namespace utlab {

// What the blocks of a status reply are made from.
struct ReplySource {
    const ServerOptions& options;
    const Dialect& dialect;
    const MatchState& match;
};

[[nodiscard]] std::string basicBlock(const ReplySource& source);
[[nodiscard]] std::string infoBlock(const ReplySource& source);
[[nodiscard]] std::string rulesBlock(const ReplySource& source);
// Whether the server's query walks take this pawn for a player's: humans and spectators, and
// bots only where the version lists them. The status list and the player property answers
// see the same pawns.
[[nodiscard]] bool isPlayerPawn(const ReplySource& source, const PlayerState& player);

// One block per listed player, numbered from 0: the player pawns in the order of the pawn
// list (the newest first), until `numplayers` of them are listed. `numplayers` counts the
// humans, so where spectators (or listed bots) take places, the oldest players are left out.
[[nodiscard]] std::vector<std::string> playerBlocks(const ReplySource& source);

} // namespace utlab
