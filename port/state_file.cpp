#include "port/state_file.h"
#include "port/system_error_text.h"

#include <cerrno>
#include <fstream>

namespace port {

std::string about_path(const std::filesystem::path& path, std::string_view reason)
{
    const std::u8string name = path.u8string();
    std::string text(name.begin(), name.end());
    text += ": ";
    text += reason;
    return text;
}

std::optional<std::string> make_parent_folder(const std::filesystem::path& path)
{
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return about_path(path.parent_path(), error_text(error));
    return std::nullopt;
}

StateFileRead read_state_file(const std::filesystem::path& path, std::size_t longest)
{
    StateFileRead read;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        read.missing = true;
        return read;
    }
    if (error) {
        read.error = about_path(path, error_text(error));
        return read;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        read.error = about_path(path, errno_text(EISDIR));
        return read;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int refused = errno;  // the C library's, where the stream went through it
        read.error = about_path(path, errno_text(refused != 0 ? refused : EACCES));
        return read;
    }
    std::string text(longest + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        read.error = about_path(path, errno_text(EIO));
        return read;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    read.text = std::move(text);
    return read;
}

}  // namespace port
