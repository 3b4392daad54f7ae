// The exception of one type that a call throws, for comparing errors as values in tests.
#pragma once

#include <optional>

namespace kestrova::test {

// The Error the call throws; absent when it returns normally. Other exceptions pass through.
template <typename Error, typename Call> std::optional<Error> thrownError(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace kestrova::test
