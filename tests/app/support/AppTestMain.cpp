#include "tests/app/support/AppTestMain.h"

#include "KestrovaApp/shell/AppModules.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::test {

namespace {

std::map<std::string, TestFactory>& registry() {
    static std::map<std::string, TestFactory> classes;
    return classes;
}

// A private folder tree for the run: nothing a test does reaches the user's own settings,
// data or runtime folders.
std::filesystem::path preparePrivateEnvironment() {
    char pattern[] = "/tmp/vantorel-app-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const std::filesystem::path root(made);
    const auto makeFolder = [&](const char* name, const char* variable) {
        const auto folder = root / name;
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        ::setenv(variable, folder.c_str(), 1);
    };
    makeFolder("runtime", "XDG_RUNTIME_DIR");
    makeFolder("config", "XDG_CONFIG_HOME");
    makeFolder("data", "XDG_DATA_HOME");
    makeFolder("cache", "XDG_CACHE_HOME");
    // HOME is kept when a keyring session set it up (scripts/with-keyring); the XDG folders
    // above are what the application reads.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    return root;
}

} // namespace

bool registerTestClass(const std::string& name, TestFactory factory) {
    registry()[name] = std::move(factory);
    return true;
}

} // namespace vantorel::test

int main(int argc, char** argv) {
    using namespace vantorel::test;
    const auto root = preparePrivateEnvironment();
    std::string only;
    std::vector<char*> qtArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--test-class" && i + 1 < argc) {
            only = argv[++i];
        } else {
            qtArguments.push_back(argv[i]);
        }
    }
    int qtArgc = static_cast<int>(qtArguments.size());
    QGuiApplication app(qtArgc, qtArguments.data());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As the shell does: the QML modules registered, the runs' starts installed in the state.
    vantorel::registerAppModules();
    int failures = 0;
    bool ran = false;
    for (const auto& [name, factory] : registry()) {
        if (!only.empty() && name != only) {
            continue;
        }
        ran = true;
        auto test = factory();
        failures += QTest::qExec(test.get(), qtArgc, qtArguments.data());
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!ran) {
        std::cerr << "No test class named " << only << "\n";
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
