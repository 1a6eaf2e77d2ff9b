#include "query/InfoPing.h"

#include "query/ReplyIndex.h"
#include "query/ReplyText.h"
#include "toolkit/Number.h"
#include "toolkit/UdpSocket.h"

#include <algorithm>

namespace query {

std::string infoPing(std::uint32_t tickCount, std::string_view target) {
    std::string text = "\\info\\" + PingStamp(tickCount);
    text += target;
    // At least one zero byte ends the text.
    text.resize(std::min(text.size(), kInfoPingSize - 1));
    text.resize(kInfoPingSize, '\0');
    return text;
}

std::string_view infoAnswerText(std::string_view datagram) {
    constexpr std::size_t kMaxAnswer = tk::UdpSocket::kMaxDatagram - 1;
    datagram = datagram.substr(0, kMaxAnswer);
    return datagram.substr(0, datagram.find('\0'));
}

void readInfoAnswer(const ReplyIndex& answer, ServerEntry& entry) {
    entry.gametype = answer.value("gametype");
    entry.maptitle = answer.value("maptitle");
    entry.mapname = answer.value("mapname");
    entry.maxplayers = tk::toIntDef(answer.value("maxplayers"), 0);
    entry.numplayers = tk::toIntDef(answer.value("numplayers"), 0);
    // The info block names the server's version, too; the filters ask for it.
    entry.gamever = answer.value("gamever");
}

} // namespace query
