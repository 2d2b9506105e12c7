#include "settings/settings_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <tuple>

namespace settings {
namespace {

constexpr std::string_view port_section = "[port ";
constexpr std::size_t longest_value = 4096;
constexpr std::size_t most_ports = 256;

// How each type of value is written and read back; a new type of setting adds a pair.
std::string encode(chip::Input input)
{
    if (input == chip::Input::none)
        return "none";
    std::string name(chip::input_name(input));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

bool decode(std::string_view text, chip::Input& input)
{
    const auto named = chip::input_named(text);
    if (named)
        input = *named;
    return named.has_value();
}

std::string encode(chip::WiringKind wiring) { return std::string(chip::wiring_name(wiring)); }

bool decode(std::string_view text, chip::WiringKind& wiring)
{
    const auto named = chip::wiring_named(text);
    if (named)
        wiring = *named;
    return named.has_value();
}

std::string encode(const chip::Levels& levels) { return chip::levels_text(levels); }

bool decode(std::string_view text, chip::Levels& levels) { return chip::read_levels(text, levels); }

std::string encode(const chip::PulseTiming& timing) { return chip::timing_text(timing); }

bool decode(std::string_view text, chip::PulseTiming& timing) { return chip::read_timing(text, timing); }

// Text is kept as it stands; the file's lines already hold only what can be written.
std::string encode(const std::string& text) { return text; }

bool decode(std::string_view text, std::string& kept)
{
    kept = std::string(text);
    return true;
}

// A value that fits on its line: no line ends, no other control characters but tab.
bool writable(std::string_view text)
{
    return !text.empty() && text.size() <= longest_value &&
           std::none_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return (byte < 0x20 && c != '\t') || byte == 0x7F;
           });
}

std::optional<int> module_count(std::string_view text)
{
    int count = 0;
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), count);
    if (count > Settings::most_modules)
        return std::nullopt;
    return count;
}

std::string quoted(std::string_view text)
{
    constexpr std::size_t shown = 40;
    std::string out = "\"";
    for (char c : text.substr(0, shown))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (text.size() > shown)
        out += "…";
    return out + "\"";
}

class Reader {
public:
    ReadSettings read(std::string_view text)
    {
        if (text.size() > longest_text) {
            warn_whole("soubor je příliš velký (" + std::to_string(text.size()) + " bajtů), nastavení zůstává výchozí");
            return std::move(result_);
        }
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        while (!text.empty()) {
            ++line_number_;
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            take(line);
        }
        return std::move(result_);
    }

private:
    enum class Place { top, port, unknown };

    void take(std::string_view line)
    {
        if (line.empty() || line.front() == '#')
            return;
        if (line.front() == '[') {
            section(line);
            return;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            warn("není tvaru klíč=hodnota, vynechán");
            return;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (!writable(value)) {
            warn("hodnota klíče " + quoted(key) + " je prázdná nebo nečitelná, vynechána");
            return;
        }
        switch (place_) {
        case Place::top: top_key(key, value); break;
        case Place::port: port_key(key, value); break;
        case Place::unknown: break;  // said once, at the section
        }
    }

    void section(std::string_view line)
    {
        place_ = Place::unknown;
        if (!line.starts_with(port_section) || !line.ends_with(']')) {
            warn("neznámý oddíl " + quoted(line) + ", vynechán i s klíči");
            return;
        }
        const std::string_view name = line.substr(port_section.size(), line.size() - port_section.size() - 1);
        if (!writable(name)) {
            warn("port bez čitelného jména, vynechán i s klíči");
            return;
        }
        const std::string key(name);
        if (!result_.settings.ports.contains(key) && result_.settings.ports.size() >= most_ports) {
            warn("příliš mnoho portů, port " + quoted(name) + " vynechán");
            return;
        }
        port_ = &result_.settings.ports[key];
        place_ = Place::port;
    }

    void top_key(std::string_view key, std::string_view value)
    {
        Settings& settings = result_.settings;
        if (key == "port") {
            settings.port = std::string(value);
        } else if (key == "modules") {
            if (const auto count = module_count(value))
                settings.modules = *count;
            else
                warn("počet modulů " + quoted(value) + " není číslo 0 až " + std::to_string(Settings::most_modules) + ", vynechán");
        } else if (key == "recent") {
            if (settings.recent_patterns.size() >= Settings::recent_limit)
                warn("nedávných obrazců je víc než " + std::to_string(Settings::recent_limit) + ", další vynechány");
            else if (std::find(settings.recent_patterns.begin(), settings.recent_patterns.end(), value) == settings.recent_patterns.end())
                settings.recent_patterns.emplace_back(value);
        } else {
            warn("neznámý klíč " + quoted(key) + ", vynechán");
        }
    }

    void port_key(std::string_view key, std::string_view value)
    {
        bool known = false;
        std::apply([&](const auto&... field) { (take_field(field, key, value, known), ...); }, port_fields);
        if (!known)
            warn("neznámý klíč portu " + quoted(key) + ", vynechán");
    }

    template <class FieldType> void take_field(const FieldType& field, std::string_view key, std::string_view value, bool& known)
    {
        if (known || key != field.key)
            return;
        known = true;
        if (!decode(value, (*port_).*field.member))
            warn("neplatná hodnota " + quoted(value) + " klíče " + quoted(key) + ", platí výchozí");
    }

    void warn(const std::string& what) { result_.warnings.push_back("řádek " + std::to_string(line_number_) + ": " + what); }
    void warn_whole(const std::string& what) { result_.warnings.push_back(what); }

    ReadSettings result_;
    std::size_t line_number_ = 0;
    Place place_ = Place::top;
    PortSettings* port_ = nullptr;
};

}  // namespace

ReadSettings read_settings(std::string_view text) { return Reader().read(text); }

std::string settings_text(const Settings& settings)
{
    std::string text = "# bodosvit\n";
    const auto line = [&text](std::string_view key, std::string_view value) {
        if (writable(value))
            text.append(key).append("=").append(value).append("\n");
    };
    if (settings.port)
        line("port", *settings.port);
    if (settings.modules && *settings.modules >= 0 && *settings.modules <= Settings::most_modules)
        line("modules", std::to_string(*settings.modules));
    for (std::size_t i = 0; i < settings.recent_patterns.size() && i < Settings::recent_limit; ++i)
        line("recent", settings.recent_patterns[i]);
    std::size_t ports = 0;
    for (const auto& entry : settings.ports) {
        const std::string& name = entry.first;
        const PortSettings& port = entry.second;  // a lambda may not take a structured binding in clang 14
        if (!writable(name) || ++ports > most_ports)
            continue;
        text.append("\n").append(port_section).append(name).append("]\n");
        std::apply([&](const auto&... field) { (line(field.key, encode(port.*field.member)), ...); }, port_fields);
    }
    return text;
}

}  // namespace settings
