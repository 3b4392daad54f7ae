#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

std::string describeException(std::exception_ptr error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace kestrova
