#include "port/state_file.h"
#include "port/state_folder.h"
#include "port/system_error_text.h"

#include <windows.h>

#include <cstdlib>

namespace port {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close_checked()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

class Win32Lock final : public FileLock {
public:
    explicit Win32Lock(HANDLE handle) : handle_(handle) {}

private:
    Handle handle_;
};

bool write_all(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        const DWORD chunk = text.size() > 0x4000'0000u ? 0x4000'0000u : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::optional<std::string> replace_state_file(const std::filesystem::path& path, std::string_view text)
{
    if (auto failed = make_parent_folder(path))
        return failed;
    std::filesystem::path temporary = path;
    temporary += L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid())
        return about_path(path, windows_error_text(GetLastError()));
    if (!write_all(file.get(), text) || !FlushFileBuffers(file.get()) || !file.close_checked()
        || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (file.valid())
            file.close_checked();
        DeleteFileW(temporary.c_str());
        return about_path(path, windows_error_text(error));
    }
    return std::nullopt;
}

// Shared with no one: a second open of the lock file fails with a sharing violation for
// as long as this handle lives, in this process or any other.
LockTaken take_file_lock(const std::filesystem::path& path)
{
    LockTaken taken;
    if (auto failed = make_parent_folder(path)) {
        taken.error = *failed;
        return taken;
    }
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        taken.busy = error == ERROR_SHARING_VIOLATION;
        taken.error = windows_error_text(error);
        return taken;
    }
    taken.lock = std::make_unique<Win32Lock>(handle);
    return taken;
}

Environment process_environment()
{
    return [](const char* name) -> std::optional<std::filesystem::path> {
        std::wstring wide_name(name, name + std::char_traits<char>::length(name));
        const wchar_t* value = _wgetenv(wide_name.c_str());
        if (!value)
            return std::nullopt;
        return std::filesystem::path(value);
    };
}

}  // namespace port
