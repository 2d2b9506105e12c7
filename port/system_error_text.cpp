#include "port/system_error_text.h"

#include <cerrno>

namespace port {

std::string with_czech_words(std::string_view words, std::string_view system_text)
{
    if (words.empty())
        return std::string(system_text);
    if (system_text.empty())
        return std::string(words);
    std::string text(words);
    text += " (";
    text += system_text;
    text += ')';
    return text;
}

std::string_view errno_words(int error)
{
    switch (error) {
    case ENOENT: return "neexistuje";
    case EACCES:
    case EPERM: return "přístup odepřen";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "používá ho jiný program";
    case EISDIR: return "je to složka";
    case ENOTDIR: return "část cesty není složka";
    case EIO: return "chyba čtení nebo zápisu na zařízení";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "na disku není místo";
    case EROFS: return "disk je jen pro čtení";
    case ENODEV:
    case ENXIO: return "zařízení není připojeno";
    case ENAMETOOLONG: return "název je příliš dlouhý";
    default: return {};
    }
}

std::string_view windows_error_words(unsigned long code)
{
    switch (code) {
    case 2:    // ERROR_FILE_NOT_FOUND
    case 3:    // ERROR_PATH_NOT_FOUND
        return "neexistuje";
    case 5: return "přístup odepřen";  // ERROR_ACCESS_DENIED
    case 32:   // ERROR_SHARING_VIOLATION
    case 33:   // ERROR_LOCK_VIOLATION
    case 170:  // ERROR_BUSY
        return "používá ho jiný program";
    case 19: return "disk je jen pro čtení";  // ERROR_WRITE_PROTECT
    case 31:    // ERROR_GEN_FAILURE
    case 1117:  // ERROR_IO_DEVICE
        return "chyba čtení nebo zápisu na zařízení";
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
        return "na disku není místo";
    case 123: return "neplatný název";           // ERROR_INVALID_NAME
    case 206: return "název je příliš dlouhý";   // ERROR_FILENAME_EXCED_RANGE
    case 1167: return "zařízení není připojeno"; // ERROR_DEVICE_NOT_CONNECTED
    default: return {};
    }
}

std::string errno_text(int error)
{
    return with_czech_words(errno_words(error), std::generic_category().message(error));
}

std::string error_text(const std::error_code& error)
{
#ifdef _WIN32
    if (error.category() == std::system_category())
        return windows_error_text(static_cast<unsigned long>(error.value()));
#endif
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return errno_text(error.value());
    return error.message();
}

std::string missing_port_text(std::string_view reason)
{
    std::string text(reason);
    text += " — ";
    text += virtual_port_hint;
    return text;
}

}  // namespace port
