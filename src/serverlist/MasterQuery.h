#pragma once

#include "toolkit/Platform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/Timer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace serverlist {

// One conversation with one master: connects, answers its greeting, asks for
// the list and collects the reply up to its end marker. It runs until the
// list is complete or the query fails (refused, lost, closed by the master,
// silent, too long, too much); either ends the connection and is reported
// once. What the list means and where it is shown is the caller's business.
class MasterQuery {
public:
    // How long a connected master may take to complete its greeting before
    // the request goes out without one.
    static constexpr int kGreetingWaitMs = 1000;
    // How long a master may stay silent once the request is out.
    static constexpr int kSilenceMs = 30000;
    // How long a whole query may take, connecting included.
    static constexpr int kDeadlineMs = 60000;
    // The most bytes a reply may hold: a full list of 4000 entries of at most
    // 32 bytes each is about 130 KB.
    static constexpr std::size_t kMaxReplyBytes = 256 * 1024;

    MasterQuery(tk::Platform& platform, tk::TcpClientSocket& mastercon);
    MasterQuery(const MasterQuery&) = delete;
    MasterQuery& operator=(const MasterQuery&) = delete;

    // Installs the handlers of the connection and the timers.
    void wire();

    // Connects to the socket's host and port. A connection that cannot even
    // be started is reported through onFailed before this returns.
    void start();
    // Ends a query under way without a report.
    void cancel();
    // Whether a query is under way: connecting, or waiting for its list.
    [[nodiscard]] bool querying() const { return m_phase != Phase::Idle; }
    [[nodiscard]] tk::TcpClientSocket& socket() { return m_mastercon; }

    // The connection is made: waits for the master's greeting.
    void masterconConnect();
    void masterconRead(std::string_view chunk);
    // The connection failed; reason is the system's text for it.
    void masterconError(const std::string& reason);
    void masterconDisconnect();
    // The master has not completed its greeting within kGreetingWaitMs.
    void greetingTimerTimer();
    // The master said nothing for kSilenceMs after the request.
    void silenceTimerTimer();
    // The query did not end within kDeadlineMs.
    void deadlineTimerTimer();

    // The reply of the query under way, greeting left out; what a failed
    // query received stays here, unread. A complete reply is handed on and
    // not kept here.
    std::string reply;
    tk::Timer greetingTimer;
    tk::Timer silenceTimer;
    tk::Timer deadlineTimer;

    // Bytes arrived on the connection.
    std::function<void(std::size_t bytes)> onBytes;
    // The master is connected and its list is awaited or on its way.
    std::function<void()> onReceiving;
    // The reply is complete, up to and including its end marker.
    std::function<void(std::string reply)> onComplete;
    // The query failed; text is the message that says so, with the reason.
    std::function<void(const std::string& text)> onFailed;

private:
    enum class Phase { Idle, Connecting, AwaitingGreeting, Receiving };
    enum class Took { More, Complete, TooMuch };

    bool sendRequest(std::string_view request);
    void requestSent();
    void collectReply(std::string_view data);
    [[nodiscard]] Took takeReply(std::string_view part);
    void replyComplete();
    void fail(const std::string& text);
    void failQuery(std::string_view reason);
    void endConnection();
    void receiving();

    tk::TcpClientSocket& m_mastercon;
    Phase m_phase = Phase::Idle;
    std::string m_greeting; // the first bytes, until they are known
    // After a greeting: its own "\final\" may still come, in pieces; held
    // until it is whole or turns out to be the start of the reply.
    bool m_greetingFinalDue = false;
    std::string m_held;
    bool m_connecting = false;
    std::optional<std::string> m_failedAtOnce; // the reason
};

// The messages of a failed query.
inline constexpr std::string_view kCannotConnect = "Fehler beim Verbinden mit Masterserver";
inline constexpr std::string_view kConnectionFailed = "Fehler beim Verbinden mit dem Master Server";
inline constexpr std::string_view kCannotSend =
    "Query konnte nicht an Master Server gesendet werden!";

// text, and the reason in brackets after it when there is one.
[[nodiscard]] std::string withReason(std::string_view text, std::string_view reason);

} // namespace serverlist
