#pragma once

#include "toolkit/Color.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class Timer;
class TimerDriver;
class UdpSocket;
class UdpDriver;
class TcpClientSocket;
class TcpDriver;
class HttpClient;
class HttpDriver;
class Form;
class SecretStore;

enum class ModalResult { None, Ok, Cancel, Yes, No };

enum class SettingsPlace { Preferences, File };

// Whether a program could be started, and if not, the system's reason.
struct ProcessStart {
    bool started = false;
    std::string reason;
};

// What the core needs of the machine it runs on. The Qt backend implements it
// for the real program, the fake backend of the tests with a virtual clock.
// Everything is called on the one user-interface thread.
class Platform {
public:
    virtual ~Platform() = default;

    // The 32-bit millisecond tick count: monotonic, wrapping at 2^32.
    [[nodiscard]] virtual std::uint32_t tickCount() = 0;
    // The wall clock, in milliseconds since 1970 (UTC): for dates shown to
    // the user and written into files, never for measuring time.
    [[nodiscard]] virtual std::int64_t wallClockMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // Drivers behind the components. Each component owns its driver.
    [[nodiscard]] virtual std::unique_ptr<TimerDriver> createTimerDriver(Timer& timer) = 0;
    [[nodiscard]] virtual std::unique_ptr<UdpDriver> createUdpDriver(UdpSocket& socket) = 0;
    [[nodiscard]] virtual std::unique_ptr<TcpDriver> createTcpDriver(TcpClientSocket& socket) = 0;
    // HTTP(S) requests; none on a platform without them (the client then
    // answers every request with a network error).
    [[nodiscard]] virtual std::unique_ptr<HttpDriver> createHttpDriver(HttpClient& client);

    // Dialogs. They run a nested message loop: timers and sockets go on.
    virtual void showMessage(std::string_view text) = 0;
    // A Yes/No confirmation; true for Yes.
    [[nodiscard]] virtual bool confirm(std::string_view text) = 0;
    // Shows a form modally and returns how it was closed.
    virtual ModalResult showModal(Form& form) = 0;
    // Shows a form without waiting for it: the windows behind it stay in
    // use. A form that is open already comes to the front.
    virtual void showForm(Form& form) = 0;
    // The colour dialog, opened on `initial`: the chosen colour, or nullopt
    // when it is cancelled.
    [[nodiscard]] virtual std::optional<Color> chooseColor(Color initial) = 0;
    // An input box with its title, its prompt and the text it starts with:
    // the text entered, or nullopt when it is cancelled.
    [[nodiscard]] virtual std::optional<std::string>
    inputQuery(std::string_view title, std::string_view prompt, std::string_view preset) = 0;

    // Files and the system.
    [[nodiscard]] virtual bool fileExists(const std::string& path) = 0;
    // A string value under HKEY_LOCAL_MACHINE; nullopt when the key does not
    // open (always, off Windows). An empty optional value gives "".
    [[nodiscard]] virtual std::optional<std::string>
    readRegistryString(const std::string& key, const std::string& name) = 0;
    [[nodiscard]] virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // Starts a program as a process of its own, its arguments handed over as
    // they are (no shell), and does not wait for it; when it could not be
    // started, says why.
    [[nodiscard]] virtual ProcessStart startProcess(const std::string& program,
                                                    const std::vector<std::string>& arguments) = 0;

    [[nodiscard]] virtual Color systemColor(SystemColor which) = 0;

    // Where the user changes the settings: the desktop's Preferences dialog,
    // or for a program without windows (the service) its settings file.
    [[nodiscard]] virtual SettingsPlace settingsPlace() const { return SettingsPlace::Preferences; }
    // The desktop's keyring, for passwords kept out of the settings file;
    // nullptr where the platform has none.
    [[nodiscard]] virtual SecretStore* secretStore() { return nullptr; }
    // Something worth a line in the program's log: written to the standard
    // error stream unless the backend keeps a log of its own.
    virtual void logLine(std::string_view line);
};

} // namespace tk
