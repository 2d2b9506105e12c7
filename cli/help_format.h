#pragma once
// The help as bodosvit-cli prints it: Czech labels, descriptions wrapped at 80 columns
// between words.
namespace CLI {
class App;
}

namespace cli {

// Czech help labels and the help flag; before any option or subcommand is added, so
// that subcommands take them over.
void configure_help(CLI::App& app);

}  // namespace cli
