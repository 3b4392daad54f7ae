// A stand-in local Ollama server for trying the application as its user would: it listens on
// 127.0.0.1 (port 11434 unless told otherwise), reports installed models and answers every chat
// request with a streamed answer that cites the first passages, with optional reasoning before
// it, at a steady pace. Runs until it is interrupted.
//
//   vantorel-fake-ollama [--port N] [--models a,b] [--answer-chars N] [--piece-ms N]
//                        [--reasoning-chars N]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/AnswerProse.h"
#include "tests/support/FakeOllamaServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    for (const char c : text) {
        if (c == ',') {
            if (!current.empty()) items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

} // namespace

int main(int argc, char** argv) {
    int port = 11434;
    std::vector<std::string> models = {"qwen2.5:7b", "llama3.1:8b", "nomic-embed-text"};
    std::size_t answerChars = 1200;
    std::size_t reasoningChars = 0;
    int pieceMs = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--port") port = std::atoi(value.c_str());
        else if (flag == "--models") models = splitList(value);
        else if (flag == "--answer-chars") answerChars = std::strtoul(value.c_str(), nullptr, 10);
        else if (flag == "--reasoning-chars") reasoningChars = std::strtoul(value.c_str(), nullptr, 10);
        else if (flag == "--piece-ms") pieceMs = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            return 2;
        }
    }

    kestrova::test::FakeOllamaServer server(port);
    server.setInstalledModels(models);
    server.setOpenAIModels(models);

    server.setChatAnswer(kestrova::bench::answerContent(reasoningChars, answerChars),
                         std::chrono::milliseconds(pieceMs));

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::printf("fake Ollama listening on %s\n", server.baseURL().c_str());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
