#include "KestrovaEngine/ingestion/UnreadableFileError.h"

#include <system_error>

namespace kestrova {

UnreadableFileError UnreadableFileError::unreadable(const std::filesystem::path& file,
                                                    std::string reason) {
    std::string description =
        "'" + file.filename().string() + "' could not be read: " + reason + ".";
    return UnreadableFileError(Code::unreadable, file, std::move(reason), std::move(description));
}

UnreadableFileError UnreadableFileError::fromErrno(const std::filesystem::path& file, int error) {
    return unreadable(file, std::generic_category().message(error));
}

} // namespace kestrova
