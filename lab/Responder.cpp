/*
 * Builds the reply to one query. buildReply answers each parsed command in order, adding blocks
 * from StatusBlocks.cpp to a ReplyPacker made with the query number and the dialect's final-first
 * flag, and returns what finish gives. Command types match exactly, and a type that answer does
 * not handle adds nothing.
 */
#include "Responder.h"

#include "ReplyPacker.h"

#include <ranges>

namespace utlab {
namespace {

std::string levelProperty(const ReplySource& source, std::string_view name) {
    // Property names match without regard to case; an unknown name gives an empty value, which
    // answer still sends as a pair.
    if (equalsIgnoreCase(name, "TimeSeconds")) {
        return formatFloat(static_cast<float>(source.match.timeSeconds));
    }
    if (equalsIgnoreCase(name, "TimeDilation")) {
        return formatFloat(1.1f);
    }
    return {};
}

std::string playerProperty(const PlayerState& player, std::string_view name) {
    if (equalsIgnoreCase(name, "health")) {
        return std::to_string(player.health);
    }
    if (equalsIgnoreCase(name, "weapon")) {
        return player.weapon;
    }
    if (equalsIgnoreCase(name, "spree")) {
        return std::to_string(player.spree);
    }
    if (equalsIgnoreCase(name, "inventory")) {
        return player.inventory;
    }
    return {};
}

// Uses the same order as the separate basic, info, rules and players commands.
void answerStatus(ReplyPacker& packer, const ReplySource& source) {
    packer.add(basicBlock(source));
    packer.add(infoBlock(source));
    packer.add(rulesBlock(source));
    for (const std::string& block : playerBlocks(source)) {
        packer.add(block);
    }
}

void answer(ReplyPacker& packer, const ReplySource& source, const Command& command) {
    const std::string& type = command.type;
    if (type == "status") {
        answerStatus(packer, source);
    } else if (type == "basic") {
        packer.add(basicBlock(source));
    } else if (type == "info") {
        packer.add(infoBlock(source));
    } else if (type == "rules") {
        packer.add(rulesBlock(source));
    } else if (type == "players") {
        for (const std::string& block : playerBlocks(source)) {
            packer.add(block);
        }
    } else if (type == "echo") {
        std::string block;
        appendPair(block, source.dialect.echoReplay ? "echo_replay" : "echo", command.value);
        packer.add(block);
    } else if (type == "level_property" && !command.value.empty()) {
        std::string block;
        appendPair(block, command.value, levelProperty(source, command.value));
        packer.add(block);
    } else if (type == "player_property" && !command.value.empty()) {
        // Every player pawn in the order of the actor list (the oldest first, the pawn list
        // the other way round), counted from 1, spectators included.
        int actor = 0;
        for (const PlayerState& player : std::views::reverse(source.match.roster)) {
            if (!isPlayerPawn(source, player)) {
                continue;
            }
            std::string block;
            // Numbering starts at 1 and counts only pawns, so a bot skipped in older dialects
            // takes no number; the player blocks, by contrast, start at player_0.
            appendPair(block, command.value + "_" + std::to_string(++actor),
                       playerProperty(player, command.value));
            packer.add(block);
        }
    }
}

} // namespace

std::vector<std::string> buildReply(const ReplySource& source, std::span<const Command> commands,
                                    int queryNumber) {
    // There is no reply at all when there are no commands or when isKnownCommand rejects the last
    // one's type; otherwise every command is answered, and unknown ones add nothing.
    if (commands.empty() || !isKnownCommand(commands.back().type)) {
        return {};
    }
    ReplyPacker packer(queryNumber, source.dialect.finalFirst);
    for (const Command& command : commands) {
        answer(packer, source, command);
    }
    return packer.finish();
}

} // namespace utlab
