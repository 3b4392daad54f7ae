// OllamaManager: the server's native API: liveness, readiness, installed models and pulls.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/Json.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

HttpRequest apiRequest(const WebAddress& base, std::string method, std::string_view path,
                       std::chrono::milliseconds timeout) {
    HttpRequest request(std::move(method), base.appendingPathComponent(path));
    request.timeout = timeout;
    return request;
}

// Sleeps for `duration` unless `stop` is requested first.
void pause(std::chrono::milliseconds duration, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
}

bool probe(const HttpSession& session, const WebAddress& base, const std::stop_token& stop) {
    try {
        // Only the status counts; dropping the stream abandons the body.
        HttpResponseStream response =
            session.open(apiRequest(base, "GET", "api/version", 2s), stop);
        return response.head().status == 200;
    } catch (const CancellationError&) {
        throw; // a stopped caller learns that it was stopped, not that the server is down
    } catch (...) {
        return false;
    }
}

} // namespace

bool OllamaManager::isServerRunning(std::stop_token stop) const {
    return probe(*m_session, m_baseURL, stop);
}

bool OllamaManager::waitForServerReady(std::chrono::duration<double> timeout,
                                       std::stop_token stop) const {
    auto start = std::chrono::steady_clock::now();
    while (true) {
        if (stop.stop_requested()) {
            return false;
        }
        if (std::chrono::steady_clock::now() - start >= timeout) {
            return false;
        }
        try {
            if (probe(*m_session, m_baseURL, stop)) {
                return true;
            }
        } catch (const CancellationError&) {
            return false; // waiting ends with "not ready" when the caller stops it
        }
        pause(300ms, stop);
    }
}

std::vector<std::string> OllamaManager::listInstalledModels(std::stop_token stop) const {
    HttpResponse response;
    try {
        response = m_session->send(apiRequest(m_baseURL, "GET", "api/tags", 3s), stop);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return {};
    }
    if (response.head.status != 200) {
        return {};
    }
    auto body = json::tryParse(response.body);
    if (!body || !body->is_object()) {
        return {};
    }
    auto models = body->find("models");
    if (models == body->end() || !models->is_array()) {
        return {};
    }
    std::vector<std::string> names;
    for (const json::Value& model : *models) {
        if (!model.is_object()) {
            return {};
        }
        auto name = model.find("name");
        if (name != model.end() && name->is_string()) {
            names.push_back(name->get<std::string>());
        }
    }
    return names;
}

AsyncStream<OllamaPullProgress> OllamaManager::pullModel(const std::string& name) const {
    // The producer owns what it needs, so the pull outlives neither its inputs nor a manager
    // released while it runs.
    return AsyncStream<OllamaPullProgress>([session = m_session, base = m_baseURL, name](
                                               AsyncStream<OllamaPullProgress>::Continuation& out) {
        std::stop_token stop = out.stopToken();
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        HttpRequest request = apiRequest(base, "POST", "api/pull", 60s);
        request.setHeader("Content-Type", "application/json");
        request.body = json::dump(json::Value{{"name", name}, {"stream", true}});
        HttpResponseStream response = session->open(request, stop);
        long status = response.head().status;
        if (status < 200 || status > 299) {
            throw EngineError("OllamaManager", status,
                              "Ollama pull failed with HTTP " + std::to_string(status));
        }
        while (auto raw = response.nextLine()) {
            if (stop.stop_requested()) {
                throw CancellationError();
            }
            std::string line = unicode::trim(*raw);
            if (line.empty()) {
                continue;
            }
            auto value = json::tryParse(line);
            if (!value || !value->is_object()) {
                continue;
            }
            // The server reports a failed pull as a line with an error text (then ends
            // the body); finishing normally would pass a failed pull off as done.
            if (auto error = value->find("error"); error != value->end() && error->is_string()) {
                throw EngineError("OllamaManager", 500, error->get<std::string>());
            }
            OllamaPullProgress progress;
            try {
                progress = OllamaPullProgress::fromJson(*value);
            } catch (const json::JsonError&) {
                continue;
            }
            bool success = unicode::lowercased(progress.status) == "success";
            out.yield(std::move(progress));
            if (success) {
                break;
            }
        }
        if (stop.stop_requested()) {
            throw CancellationError();
        }
    });
}

} // namespace kestrova
