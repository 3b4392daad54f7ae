/*
 * Writes a configuration for a dbus-daemon, starts it, and optionally starts a
 * gnome-keyring-daemon on that bus with an environment and home of its own. The constructor works
 * in strict order: each daemon must answer on the bus before the next step, and m_address is set
 * last. On a failure it stops what it started and returns normally, so an empty address is the one
 * sign of trouble. The helpers build the arguments and environment for the spawn calls and poll
 * the bus for a name.
 */
#include "tests/support/PrivateSessionBus.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

namespace kestrova::test {

namespace {

// Taking the pid by reference lets a second call do nothing, as when the destructor follows a
// failed constructor. The check for a positive pid matters: kill() with -1 signals every process
// it may reach, and with 0 the caller's own group. waitpid() reaps the child so that no zombie
// stays behind.
void stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        bool replaced = false;
        for (const auto& o : overrides) {
            // Compares the name with its equals sign: for "HOME=/tmp/x" the first 5 characters, so
            // "HOMEDIR=/y" is kept. Each override must contain '=', since without one zero
            // characters are compared and every variable counts as replaced.
            if (variable.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) {
                replaced = true;
            }
        }
        if (!replaced) {
            result.push_back(variable);
        }
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// The result points into the strings and ends with the null that argv and envp need. The vector
// passed in must outlive it and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Opens a fresh connection for each question, and takes any failure to connect or call as "no",
// which lets waitFor() simply ask again.
bool nameHasOwner(const std::string& address, const char* name) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &error);
    // Must be a gboolean, not a bool: g_variant_get() writes a whole gboolean for "b". It stays
    // FALSE when the call failed.
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return owned;
}

// Sleeps at most 500 times 10 ms, so about 5 seconds plus the time the condition itself takes.
template <typename Condition> bool waitFor(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const std::filesystem::path& folder, bool withKeyring) {
    const std::filesystem::path socket = folder / "bus";
    const std::filesystem::path config = folder / "bus.conf";
    // No <servicedir>: nothing can be started on demand, not even a second keyring.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC "
                             "\"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << socket.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

    std::string configArgument = "--config-file=" + config.string();
    // With --nofork the spawned process stays the daemon itself, so m_bus is the pid that stop()
    // has to signal.
    std::vector<std::string> busArguments{"dbus-daemon", configArgument, "--nofork", "--nopidfile"};
    auto busArgv = pointers(busArguments);
    if (posix_spawnp(&m_bus, "dbus-daemon", nullptr, nullptr, busArgv.data(), environ) != 0) {
        // A failed spawn leaves the pid unspecified, and the destructor must not signal it.
        m_bus = -1;
        return;
    }
    const std::string address = "unix:path=" + socket.string();
    // The socket file appears when the daemon binds, a moment before it accepts: wait until the
    // bus answers, or a busy machine sees "connection refused".
    if (!waitFor([&] { return nameHasOwner(address, "org.freedesktop.DBus"); })) {
        stop(m_bus);
        return;
    }
    if (!withKeyring) {
        m_address = address;
        return;
    }

    // The keyring reads its password from standard input and keeps its files under folder.
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    // Only the child gets these values; the test's own environment is untouched, so callers must
    // pass address() on themselves.
    auto environment = environmentWith({"DBUS_SESSION_BUS_ADDRESS=" + address,
                                        "HOME=" + (folder / "home").string(),
                                        "XDG_DATA_HOME=" + (folder / "home").string(),
                                        "XDG_RUNTIME_DIR=" + (folder / "runtime").string()});
    auto envp = pointers(environment);
    std::vector<std::string> keyringArguments{"gnome-keyring-daemon", "--foreground", "--unlock",
                                              "--components=secrets"};
    auto keyringArgv = pointers(keyringArguments);
    int password[2];
    if (pipe(password) != 0) {
        stop(m_bus);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, password[0], STDIN_FILENO);
    // The child must not keep the write end, or it would never see the end of its input after the
    // parent closes its copy.
    posix_spawn_file_actions_addclose(&actions, password[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_keyring, "gnome-keyring-daemon", &actions, nullptr,
                                     keyringArgv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(password[0]);
    const char text[] = "vantorel-test\n";
    // Leaves out the terminating null: 14 of the array's 15 bytes are sent.
    const bool written = write(password[1], text, sizeof text - 1) == sizeof text - 1;
    close(password[1]);
    if (spawned != 0) {
        m_keyring = -1;
    }
    // The order of the tests avoids the long wait when the keyring never started or got no
    // password.
    if (spawned != 0 || !written ||
        !waitFor([&] { return nameHasOwner(address, "org.freedesktop.secrets"); })) {
        stop(m_keyring);
        stop(m_bus);
        return;
    }
    m_address = address;
}

PrivateSessionBus::~PrivateSessionBus() {
    // The keyring goes first, while the bus it is connected to still runs.
    stop(m_keyring);
    stop(m_bus);
}

} // namespace kestrova::test
