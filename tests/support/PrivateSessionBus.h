// A D-Bus session bus of a test's own that can start no services, optionally with an unlocked
// gnome-keyring Secret Service on it: a desktop without a keyring, or a keyring that a test may
// lock without disturbing tests that share the suite's keyring. Both daemons stop with the object.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace kestrova::test {

class PrivateSessionBus {
public:
    // Keeps its socket, configuration and (with a keyring) the keyring's files in folder, which
    // must exist.
    PrivateSessionBus(const std::filesystem::path& folder, bool withKeyring);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The bus address for DBUS_SESSION_BUS_ADDRESS; empty when the bus or the keyring did not
    // come up.
    const std::string& address() const { return m_address; }

private:
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
    std::string m_address;
};

} // namespace kestrova::test
