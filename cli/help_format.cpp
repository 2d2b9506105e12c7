#include "cli/help_format.h"

#include "cli/text_width.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace cli {
namespace {

// Words of a description, put on lines of at most `width` characters.
std::string wrapped(const std::string& text, std::size_t width)
{
    std::string out;
    std::size_t line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (line > 0 && line + 1 + width_of(word) > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += width_of(word);
        start = end + 1;
    }
    return out;
}

// CLI11's help with its descriptions wrapped to an 80-column terminal.
class WrappingFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t names = 26;
    static constexpr std::size_t total = 80;

    WrappingFormatter() { column_width(names); }

    // A name and its description beside it, or below it when the name is too long.
    static std::string entry(const std::string& name, const std::string& description)
    {
        std::string out = "  " + name;
        const std::size_t used = 2 + width_of(name);
        if (used >= names)
            out += "\n" + std::string(names, ' ');
        else
            out += std::string(names - used, ' ');
        for (const char c : wrapped(description, total - names)) {
            out += c;
            if (c == '\n')
                out += std::string(names, ' ');
        }
        return out + "\n";
    }

    // A flag's value after '=' is shown as its option text says ("--show[=POHLED,…]"),
    // not as CLI11's "{default}".
    std::string make_option(const CLI::Option* option, bool is_positional) const override
    {
        std::string name = make_option_name(option, is_positional);
        std::string opts = make_option_opts(option);
        if (const auto open = name.find('{'); open != std::string::npos && !option->get_option_text().empty()) {
            name.erase(open, name.find('}', open) + 1 - open);
            opts.erase(0, 1);
        }
        return entry(name + opts, option->get_description());
    }
    std::string make_subcommand(const CLI::App* sub) const override
    {
        return entry(sub->get_name(), sub->get_description());
    }
    std::string make_description(const CLI::App* app) const override
    {
        const std::string text = app->get_description();
        return text.empty() ? std::string() : wrapped(text, total) + "\n";
    }
};

}  // namespace

void configure_help(CLI::App& app)
{
    const auto formatter = std::make_shared<WrappingFormatter>();
    app.formatter(formatter);
    formatter->label("Usage", "Použití");
    formatter->label("OPTIONS", "VOLBY");
    formatter->label("SUBCOMMAND", "PŘÍKAZ");
    formatter->label("SUBCOMMANDS", "PŘÍKAZY");
    formatter->label("Positionals", "ARGUMENTY");
    formatter->label("REQUIRED", "(povinné)");
    formatter->label("Env", "proměnná");
    formatter->label("Needs", "vyžaduje");
    formatter->label("Excludes", "vylučuje");
    app.option_defaults()->group("VOLBY");
    app.set_help_flag("-h,--help", "Vypíše tuto nápovědu a skončí.");
}

}  // namespace cli
