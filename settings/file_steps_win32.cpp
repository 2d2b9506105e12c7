#include "settings/file_steps.h"
#include "port/system_error_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace settings::file_steps {

std::uint64_t process_id() { return static_cast<std::uint64_t>(GetCurrentProcessId()); }

bool create(Temporary& temporary, const std::filesystem::path&)
{
    temporary.file = _wopen(temporary.path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    temporary.error = temporary.file < 0 ? errno : 0;
    temporary.created = temporary.file >= 0;
    return temporary.created;
}

bool write_all(Temporary& temporary, std::string_view contents)
{
    std::size_t written = 0;
    while (written < contents.size()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(contents.size() - written, 1u << 20));
        const int done = _write(temporary.file, contents.data() + written, chunk);
        if (done < 0) {
            temporary.error = errno;
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

bool flush_and_close(Temporary& temporary)
{
    if (_commit(temporary.file) != 0) {
        temporary.error = errno;
        return false;
    }
    const int closed = _close(temporary.file);
    temporary.file = -1;
    temporary.error = closed != 0 ? errno : 0;
    return closed == 0;
}

void discard(Temporary& temporary)
{
    if (temporary.file >= 0)
        _close(temporary.file);
    if (temporary.created)
        _wremove(temporary.path.c_str());
}

std::optional<std::string> rename_over(const Temporary& temporary, const std::filesystem::path& path)
{
    if (MoveFileExW(temporary.path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    return port::windows_error_text(GetLastError());
}

}  // namespace settings::file_steps
