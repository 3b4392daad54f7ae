// How a failed answer stream is reported: stopped by the user, the local server unreachable,
// the local model missing, or any other failure. Decided by the engine the run streamed from.
#pragma once

#include "KestrovaApp/state/EngineType.h"

#include <exception>
#include <string>

namespace vantorel {

enum class StreamFailureKind { stopped, connection, missingModel, other };

// `runCancelled`: the run was stopped before or while the error arrived.
StreamFailureKind classifyStreamFailure(std::exception_ptr error, bool runCancelled,
                                        EngineType engineAtStreamStart);

// The texts of each kind: the answer's content and, for the two local failures, the banner.
std::string connectionFailureAnswer();
std::string connectionFailureBanner();
std::string missingModelAnswer(const std::string& modelTag);
std::string missingModelBanner(const std::string& modelTag);

} // namespace vantorel
