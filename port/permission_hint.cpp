#include "port/permission_hint.h"

#include "port/system_error_text.h"

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

std::string refusal_text(int error, const DeviceAccess& access)
{
    std::string text = errno_text(error);
    if (error != EACCES && error != EPERM)
        return text;
    text += " — ";
    // Group membership helps only where the group may open the device and this process
    // does not have it yet; anything else (ACLs, a root-only node) is the administrator's.
    if (access.group.empty() || access.group_is_root || !access.group_may_open || access.in_group_now)
        return text + "o přístup k " + access.path + " požádejte správce";
    if (access.in_group_at_login)
        return text + "členství ve skupině " + access.group + " platí až od nového přihlášení: přihlaste se znovu";
    const std::string user = access.user.empty() ? "UŽIVATEL" : access.user;
    return text + "přidejte se do skupiny " + access.group + " (sudo usermod -aG " + access.group + " " + user +
           ") a přihlaste se znovu";
}

namespace {

// The reentrant lookups want a buffer whose size the system may not know: grow on ERANGE.
template <typename Entry, typename Key, typename Lookup>
bool look_up(Key key, Entry& entry, std::vector<char>& buffer, Lookup lookup)
{
    buffer.resize(1024);
    for (;;) {
        Entry* found = nullptr;
        const int result = lookup(key, &entry, buffer.data(), buffer.size(), &found);
        if (result == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return result == 0 && found != nullptr;
    }
}

bool process_has_group(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

}  // namespace

DeviceAccess device_access(const std::string& path)
{
    DeviceAccess access;
    access.path = path;

    passwd user_entry{};
    std::vector<char> user_buffer;
    const bool user_known = look_up(::getuid(), user_entry, user_buffer, ::getpwuid_r);
    if (user_known)
        access.user = user_entry.pw_name;

    struct stat device {};
    if (::stat(path.c_str(), &device) != 0)
        return access;
    access.group_is_root = device.st_gid == 0;
    access.group_may_open = (device.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    access.in_group_now = process_has_group(device.st_gid);

    group group_entry{};
    std::vector<char> group_buffer;
    if (!look_up(device.st_gid, group_entry, group_buffer, ::getgrgid_r))
        return access;
    access.group = group_entry.gr_name;
    if (user_known) {
        access.in_group_at_login = user_entry.pw_gid == device.st_gid;
        for (char** member = group_entry.gr_mem; member && *member; ++member)
            if (access.user == *member)
                access.in_group_at_login = true;
    }
    return access;
}

std::string open_refusal(int error, const std::string& path)
{
    if (error != EACCES && error != EPERM)
        return refusal_text(error, DeviceAccess{});
    return refusal_text(error, device_access(path));
}

}  // namespace port
