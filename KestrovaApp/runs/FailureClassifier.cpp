/*
 * Sorts the exception that ended an answer stream into one of four kinds and words the two local
 * failures. Cancellation is settled first, then the exception's type decides, and an engine
 * error's domain and code count only if the run used a local engine. No state is kept, and nothing
 * here ties a kind to its texts.
 */
#include "KestrovaApp/runs/FailureClassifier.h"

#include "KestrovaEngine/inference/LocalInferenceError.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/HttpMessages.h"

#include <QString>

#include <cerrno>

namespace vantorel {

namespace {

bool isLocalOllama(EngineType engine) {
    return engine == EngineType::embedded || engine == EngineType::ollama;
}

// Codes mean something only within their domain, so the domain is compared first; any other domain
// gives false.
bool isConnectionCode(const kestrova::EngineError& e) {
    using Code = kestrova::HttpTransportError::Code;
    if (e.domain() == "HttpSession") {
        // This platform's HTTP layer reports a refused connection as "cannot connect to host".
        return e.code() == Code::cannotConnectToHost || e.code() == Code::timedOut ||
               e.code() == Code::networkConnectionLost;
    }
    // Connection refused as a system error code: 61 where the protocol came from, 111 here.
    return e.domain() == "POSIX" && (e.code() == 61 || e.code() == ECONNREFUSED);
}

bool isNotFound(const kestrova::EngineError& e) {
    if (e.domain() == "LocalhostRunner") {
        // Lower-casing lets "Not Found" match; for this domain the description can decide even
        // when the code is not 404.
        const QString text = QString::fromStdString(e.description()).toLower();
        return text.contains("404") || text.contains("not found") || e.code() == 404;
    }
    return e.code() == 404;
}

} // namespace

// `error` must hold an exception, since rethrowing a null pointer is undefined.
StreamFailureKind classifyStreamFailure(std::exception_ptr error, bool runCancelled,
                                        EngineType engine) {
    try {
        std::rethrow_exception(error);
    } catch (const kestrova::CancellationError&) {
        return StreamFailureKind::stopped;
    } catch (...) {
        // Once the run is cancelled, whatever error follows counts as stopped, even a refused
        // connection.
        if (runCancelled) {
            return StreamFailureKind::stopped;
        }
    }
    // An exception_ptr can be rethrown repeatedly, so this second pass sorts the same error by
    // type.
    try {
        std::rethrow_exception(error);
    } catch (const kestrova::LocalInferenceError& e) {
        // These kinds decide without looking at `engine`.
        switch (e.kind()) {
        case kestrova::LocalInferenceError::Kind::serviceUnreachable:
            return StreamFailureKind::connection;
        case kestrova::LocalInferenceError::Kind::modelNotFound:
            return StreamFailureKind::missingModel;
        case kestrova::LocalInferenceError::Kind::invalidResponse:
            return StreamFailureKind::other;
        }
    } catch (const kestrova::EngineError& e) {
        // A timedOut from "HttpSession" is a connection failure for ollama, but falls through to
        // other for a non-local engine.
        if (isLocalOllama(engine) && isConnectionCode(e)) {
            return StreamFailureKind::connection;
        }
        if (isLocalOllama(engine) && isNotFound(e)) {
            return StreamFailureKind::missingModel;
        }
    } catch (...) {
    }
    return StreamFailureKind::other;
}

std::string connectionFailureAnswer() {
    return "Unable to connect to Ollama at http://127.0.0.1:11434.\n\nTo start local AI "
           "inference:\n• Launch Ollama or run `ollama serve` in a terminal.\n• Or click "
           "\"Prompt & Engine\" > \"Setup / Download Models...\" to install Ollama.";
}

std::string connectionFailureBanner() {
    return "Ollama is offline (http://127.0.0.1:11434)";
}

// The tag goes in unchanged twice: "m:7b" yields the command `ollama pull m:7b`.
std::string missingModelAnswer(const std::string& modelTag) {
    return "The active model '" + modelTag + "' was not found in Ollama.\n\nTo install:\n• Run "
           "`ollama pull " + modelTag + "` in a terminal.\n• Or select an installed model from "
           "\"Prompt & Engine\".";
}

std::string missingModelBanner(const std::string& modelTag) {
    return "Model '" + modelTag + "' not found in Ollama";
}

} // namespace vantorel
